/*
 * A report layout designer: a band and item tree on the left, a scaled page canvas in the middle
 * and a property form on the right, all showing the one ReportLayout in m_layout. The selection is
 * the pair m_band/m_item, where item -1 means the band itself and band -1 means nothing. select,
 * showProperties and applyProperties keep tree, form and canvas in step. m_loading is raised while
 * the code fills widgets itself, so their change signals do not write back. changed() marks the
 * layout modified, and askToSave guards New, Open, close and reject.
 */
#include "reports/TFDesigner.h"

#include "platform/UserInteraction.h"
#include "reports/ReportData.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"
#include "reports/ReportTemplate.h"
#include "reports/TFPreview.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

// The page drawn to scale: each band as a strip under a caption bar, its
// items as frames with their text. A click chooses an item or a band; a
// drag moves the item (in steps of half a millimetre).
class DesignCanvas : public QWidget {
public:
    explicit DesignCanvas(TFDesigner *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("Canvas"));
        setMouseTracking(false);
        setFocusPolicy(Qt::ClickFocus);
    }
    // At 3.2 px per mm a 210 mm page is 672 px wide, plus Margin on each side.
    static constexpr double Scale = 3.2; // pixels per mm
    static constexpr int Caption = 16;
    static constexpr int Margin = 10;

    // The height stacks, for each band, its caption, its height in pixels (truncated) and a 2 px
    // gap: the same sum bandTop makes, so the two must change together.
    void relayout()
    {
        const ReportLayout &l = m_owner->m_layout;
        int h = Margin;
        for (const Band &b : l.bands)
            h += Caption + int(b.height * Scale) + 2;
        setFixedSize(int(l.page.size.width() * Scale) + 2 * Margin, h + Margin);
        update();
    }
    // The band strip's top (below its caption), in pixels.
    double bandTop(int band) const
    {
        // After a 20 mm first band, band 1 starts at 10 + 16 + 64 + 2 = 92 and its strip at 108.
        double y = Margin;
        for (int i = 0; i < band; ++i)
            y += Caption + int(m_owner->m_layout.bands[i].height * Scale) + 2;
        return y + Caption;
    }
    // x is measured from the page's left margin and y from the band's strip top; width and height
    // are at least 3 px, so zero-height lines stay visible and clickable.
    QRectF itemRect(int band, int item) const
    {
        const ReportLayout &l = m_owner->m_layout;
        const QRectF r = l.bands[band].items[item].rect;
        return QRectF(Margin + (l.page.left + r.x()) * Scale, bandTop(band) + r.y() * Scale,
                      std::max(3.0, r.width() * Scale), std::max(3.0, r.height() * Scale));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ReportLayout &l = m_owner->m_layout;
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const double width = l.page.size.width() * Scale;
        for (int b = 0; b < l.bands.size(); ++b) {
            const Band &band = l.bands[b];
            const double top = bandTop(b);
            const QRectF caption(Margin, top - Caption, width, Caption);
            // The caption is highlighted only when the band itself is selected, not one of its
            // items.
            p.fillRect(caption, b == m_owner->m_band && m_owner->m_item < 0 ? QColor(0x4a, 0x78, 0xb4)
                                                                            : QColor(0xc8, 0xd2, 0xdc));
            p.setPen(b == m_owner->m_band && m_owner->m_item < 0 ? Qt::white : Qt::black);
            QString title = bandTypeCaption(band.type);
            if (!band.group.isEmpty())
                title += QStringLiteral(" (") + band.group + u')';
            p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
            const QRectF area(Margin, top, width, band.height * Scale);
            p.fillRect(area, Qt::white);
            p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1, Qt::DashLine));
            // Dashed guides mark the page's left and right margins inside the band.
            p.drawLine(QPointF(Margin + l.page.left * Scale, top), QPointF(Margin + l.page.left * Scale, area.bottom()));
            p.drawLine(QPointF(Margin + width - l.page.right * Scale, top),
                       QPointF(Margin + width - l.page.right * Scale, area.bottom()));
            for (int i = 0; i < band.items.size(); ++i) {
                const ReportItem &item = band.items[i];
                const QRectF r = itemRect(b, i);
                const bool selected = b == m_owner->m_band && i == m_owner->m_item;
                if (item.kind == ItemKind::Line) {
                    // lineWidth is in millimetres and is scaled to pixels, with 1 px as the floor.
                    p.setPen(QPen(Qt::black, std::max(1.0, item.lineWidth * Scale)));
                    // A frame at least as wide as tall is drawn as a horizontal line through its
                    // centre, otherwise as a vertical one.
                    if (r.width() >= r.height())
                        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
                    else
                        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
                } else if (item.kind == ItemKind::Rect) {
                    if (item.background.isValid())
                        p.fillRect(r, item.background);
                    p.setPen(QPen(Qt::black, std::max(1.0, item.lineWidth * Scale)));
                    p.drawRect(r);
                } else if (item.kind == ItemKind::Picture) {
                    p.setPen(Qt::gray);
                    p.drawRect(r);
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("Immagine"));
                } else {
                    if (item.background.isValid())
                        p.fillRect(r, item.background);
                    FontSpec f = item.font;
                    // Points to mm (25.4/72), to canvas pixels (times Scale), then divided by
                    // logicalDpiY/72 because the painter turns points into pixels at the screen's
                    // DPI. At 96 dpi, 10 pt gives 10 * 3.2 * 25.4 / 72 / 1.333 ≈ 8.47.
                    f.size = f.size * Scale * 25.4 / 72.0 / (logicalDpiY() / 72.0);
                    p.setFont(makeFont(f));
                    // Data-bound items are drawn in blue so they stand apart from fixed text.
                    p.setPen(item.isDataBound() ? QColor(0x1a, 0x4e, 0x8a) : Qt::black);
                    p.save();
                    // Clipping keeps text that is too long inside its frame; save and restore drop
                    // the clip before the selection frame is drawn.
                    p.setClipRect(r);
                    p.drawText(r, item.alignment | (item.wrap ? Qt::TextWordWrap : 0), designText(item));
                    p.restore();
                }
                if (selected) {
                    p.setPen(QPen(QColor(0xd0, 0x30, 0x30), 1.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r.adjusted(-1, -1, 1, 1));
                } else if (item.isText()) {
                    p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
                    p.drawRect(r);
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const ReportLayout &l = m_owner->m_layout;
        // Bands and items are searched from last to first, so the item drawn on top wins where
        // frames overlap; each band's items, with a 2 px tolerance, are tested before the band's
        // own caption and strip. A click outside every band changes nothing.
        for (int b = int(l.bands.size()) - 1; b >= 0; --b) {
            for (int i = int(l.bands[b].items.size()) - 1; i >= 0; --i)
                if (itemRect(b, i).adjusted(-2, -2, 2, 2).contains(e->position())) {
                    m_owner->select(b, i);
                    // The press point and the item's starting position are kept, so each move is
                    // computed from the start of the drag and rounding does not pile up.
                    m_dragFrom = e->position();
                    m_dragOrigin = l.bands[b].items[i].rect.topLeft();
                    m_dragging = true;
                    return;
                }
            const double top = bandTop(b);
            if (e->position().y() >= top - Caption && e->position().y() <= top + l.bands[b].height * Scale) {
                m_owner->select(b, -1);
                return;
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Dragging applies only while an item, not a band, is selected.
        if (!m_dragging || m_owner->m_item < 0)
            return;
        const QPointF d = (e->position() - m_dragFrom) / Scale;
        QPointF to = m_dragOrigin + d;
        // Snaps to half millimetres: 12.3 mm gives round(24.6) / 2 = 12.5.
        to = QPointF(std::round(to.x() * 2) / 2, std::round(to.y() * 2) / 2);
        m_owner->moveItem(m_owner->m_band, m_owner->m_item, to);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    // Canvas placeholder text: any prefix text, then fields and sums show their alias in brackets
    // and system variables a tag.
    QString designText(const ReportItem &item) const
    {
        switch (item.kind) {
        case ItemKind::Label:
            return item.text;
        case ItemKind::Field:
            return item.text + u'[' + m_owner->fieldAlias(item.field) + u']';
        case ItemKind::Sum:
            return item.text + QStringLiteral("Σ[") + m_owner->fieldAlias(item.field) + u']';
        case ItemKind::SystemVar:
            switch (item.variable) {
            case SystemVar::PageNumber: return item.text + QStringLiteral("<pagina>");
            case SystemVar::PageCount: return item.text + QStringLiteral("<pagine>");
            case SystemVar::PageNofM: return item.text + QStringLiteral("Pagina n di m");
            case SystemVar::Date: return item.text + QStringLiteral("<data>");
            case SystemVar::DateTime: return item.text + QStringLiteral("<data e ora>");
            }
            // A variable value outside the listed cases shows nothing.
            return {};
        default:
            return {};
        }
    }

    TFDesigner *m_owner;
    QPointF m_dragFrom, m_dragOrigin;
    bool m_dragging = false;
};

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without autoDefault a button never becomes the dialog's default, so Enter pressed in an edit
    // field does not press it.
    b->setAutoDefault(false);
    return b;
}

ui::NumberBox *spin(QWidget *parent, const char *name, double min, double max, double step = 0.5)
{
    auto *s = new ui::NumberBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(step);
    // With keyboard tracking off, valueChanged fires on Enter or loss of focus rather than on each
    // keystroke, so applyProperties never sees half-typed numbers.
    s->setKeyboardTracking(false);
    return s;
}

} // namespace

TFDesigner::TFDesigner(IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_ui(ui)
{
    setObjectName(QStringLiteral("TFDesigner"));
    // Adds a maximize button, since the canvas benefits from the whole screen.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // Command row.
    auto *commands = new QHBoxLayout;
    NewButton = button(this, "NewButton", QStringLiteral("&Nuovo"));
    OpenButton = button(this, "OpenButton", QStringLiteral("&Apri..."));
    SaveButton = button(this, "SaveButton", QStringLiteral("&Salva"));
    SaveAsButton = button(this, "SaveAsButton", QStringLiteral("Salva &con nome..."));
    PreviewButton = button(this, "PreviewButton", QStringLiteral("An&teprima"));
    CloseButton = button(this, "CloseButton", QStringLiteral("&Esci"));
    // CloseButton is left out here and added at the far end of the row, after the title field.
    for (QPushButton *b : {NewButton, OpenButton, SaveButton, SaveAsButton, PreviewButton})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(new QLabel(QStringLiteral("Titolo:"), this));
    ReportName = new QLineEdit(this);
    ReportName->setObjectName(QStringLiteral("ReportName"));
    commands->addWidget(ReportName);
    commands->addWidget(CloseButton);

    // Left: bands and items, and what can be added.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Bands = new QTreeWidget(left);
    Bands->setObjectName(QStringLiteral("Bands"));
    Bands->setHeaderLabel(QStringLiteral("Bande ed elementi"));
    leftLayout->addWidget(Bands, 1);
    auto *bandRow = new QHBoxLayout;
    NewBandType = new QComboBox(left);
    NewBandType->setObjectName(QStringLiteral("NewBandType"));
    for (BandType t : {BandType::Title, BandType::PageHeader, BandType::GroupHeader, BandType::Detail,
                       BandType::GroupFooter, BandType::Summary, BandType::PageFooter})
        NewBandType->addItem(bandTypeCaption(t), int(t));
    AddBandButton = button(left, "AddBandButton", QStringLiteral("Aggiungi banda"));
    bandRow->addWidget(NewBandType, 1);
    bandRow->addWidget(AddBandButton);
    leftLayout->addLayout(bandRow);
    auto *itemGrid = new QGridLayout;
    AddLabelButton = button(left, "AddLabelButton", QStringLiteral("Testo"));
    AddFieldButton = button(left, "AddFieldButton", QStringLiteral("Campo"));
    AddSumButton = button(left, "AddSumButton", QStringLiteral("Somma"));
    AddSystemButton = button(left, "AddSystemButton", QStringLiteral("Pagina/data"));
    AddLineButton = button(left, "AddLineButton", QStringLiteral("Linea"));
    AddRectButton = button(left, "AddRectButton", QStringLiteral("Riquadro"));
    RemoveButton = button(left, "RemoveButton", QStringLiteral("Elimina"));
    QPushButton *itemButtons[] = {AddLabelButton, AddFieldButton, AddSumButton, AddSystemButton,
                                  AddLineButton,  AddRectButton,  RemoveButton};
    // Seven buttons in two columns: row i/2, column i%2, so RemoveButton stands alone in the
    // fourth row.
    for (int i = 0; i < 7; ++i)
        itemGrid->addWidget(itemButtons[i], i / 2, i % 2);
    leftLayout->addLayout(itemGrid);

    // Middle: the page.
    m_canvas = new DesignCanvas(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    // Right: properties.
    auto *props = new QGroupBox(QStringLiteral("Proprietà"), this);
    auto *form = new QFormLayout(props);
    BandHeight = spin(props, "BandHeight", 0, 1000);
    ItemText = new QLineEdit(props);
    ItemText->setObjectName(QStringLiteral("ItemText"));
    ItemField = new QComboBox(props);
    ItemField->setObjectName(QStringLiteral("ItemField"));
    ItemFormat = new QComboBox(props);
    ItemFormat->setObjectName(QStringLiteral("ItemFormat"));
    ItemFormat->setEditable(true);
    // The empty first entry means no format.
    ItemFormat->addItems({QString(), QStringLiteral("#,0.00;-#,0.00"), QStringLiteral("#,0.0000;-#,0.0000"),
                          QStringLiteral("#,0;-#,0"), QStringLiteral("dd/mm/yyyy")});
    ItemVariable = new QComboBox(props);
    ItemVariable->setObjectName(QStringLiteral("ItemVariable"));
    ItemVariable->addItem(QStringLiteral("Numero pagina"), int(SystemVar::PageNumber));
    ItemVariable->addItem(QStringLiteral("Numero di pagine"), int(SystemVar::PageCount));
    ItemVariable->addItem(QStringLiteral("Pagina n di m"), int(SystemVar::PageNofM));
    ItemVariable->addItem(QStringLiteral("Data di stampa"), int(SystemVar::Date));
    ItemVariable->addItem(QStringLiteral("Data e ora di stampa"), int(SystemVar::DateTime));
    ItemX = spin(props, "ItemX", -100, 1000);
    ItemY = spin(props, "ItemY", -100, 1000);
    ItemWidth = spin(props, "ItemWidth", 0, 1000);
    ItemHeight = spin(props, "ItemHeight", 0, 1000);
    FontSize = spin(props, "FontSize", 4, 72);
    Bold = new QCheckBox(QStringLiteral("Grassetto"), props);
    Bold->setObjectName(QStringLiteral("Bold"));
    Italic = new QCheckBox(QStringLiteral("Corsivo"), props);
    Italic->setObjectName(QStringLiteral("Italic"));
    Wrap = new QCheckBox(QStringLiteral("A capo automatico"), props);
    Wrap->setObjectName(QStringLiteral("Wrap"));
    ItemAlign = new QComboBox(props);
    ItemAlign->setObjectName(QStringLiteral("ItemAlign"));
    ItemAlign->addItem(QStringLiteral("Sinistra"), int(Qt::AlignLeft));
    ItemAlign->addItem(QStringLiteral("Centro"), int(Qt::AlignHCenter));
    ItemAlign->addItem(QStringLiteral("Destra"), int(Qt::AlignRight));
    form->addRow(QStringLiteral("Altezza banda (mm)"), BandHeight);
    form->addRow(QStringLiteral("Testo"), ItemText);
    form->addRow(QStringLiteral("Campo"), ItemField);
    form->addRow(QStringLiteral("Formato"), ItemFormat);
    form->addRow(QStringLiteral("Variabile"), ItemVariable);
    form->addRow(QStringLiteral("Sinistra (mm)"), ItemX);
    form->addRow(QStringLiteral("Alto (mm)"), ItemY);
    form->addRow(QStringLiteral("Larghezza (mm)"), ItemWidth);
    form->addRow(QStringLiteral("Altezza (mm)"), ItemHeight);
    form->addRow(QStringLiteral("Carattere (punti)"), FontSize);
    form->addRow(QString(), Bold);
    form->addRow(QString(), Italic);
    form->addRow(QString(), Wrap);
    form->addRow(QStringLiteral("Allineamento"), ItemAlign);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(scroll);
    split->addWidget(props);
    // Only the canvas column takes extra width when the dialog grows.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 720, 260});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(split, 1);
    resize(1280, 800);

    // A new layout replaces the current one only after the user has been offered a save that did
    // not fail.
    connect(NewButton, &QPushButton::clicked, this, [this] {
        if (askToSave())
            newReport();
    });
    connect(OpenButton, &QPushButton::clicked, this, &TFDesigner::Open);
    connect(SaveButton, &QPushButton::clicked, this, &TFDesigner::Save);
    connect(SaveAsButton, &QPushButton::clicked, this, &TFDesigner::SaveAs);
    // The preview callback is optional; without it the button does nothing.
    connect(PreviewButton, &QPushButton::clicked, this, [this] {
        if (preview)
            preview(m_layout);
    });
    connect(CloseButton, &QPushButton::clicked, this, &TFDesigner::close);
    connect(AddBandButton, &QPushButton::clicked, this,
            [this] { addBand(BandType(NewBandType->currentData().toInt())); });
    connect(AddLabelButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::Label); });
    connect(AddFieldButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::Field); });
    connect(AddSumButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::Sum); });
    connect(AddSystemButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::SystemVar); });
    connect(AddLineButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::Line); });
    connect(AddRectButton, &QPushButton::clicked, this, [this] { addItem(ItemKind::Rect); });
    connect(RemoveButton, &QPushButton::clicked, this, &TFDesigner::Remove);
    // Changes made by rebuildTree or select are ignored through m_loading; a user's pick reads the
    // band and item indices stored in the node.
    connect(Bands, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (m_loading || !current)
            return;
        select(current->data(0, Qt::UserRole).toInt(), current->data(0, Qt::UserRole + 1).toInt());
    });
    // Only a real change of the title marks the layout modified.
    connect(ReportName, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && m_layout.name != ReportName->text()) {
            m_layout.name = ReportName->text();
            changed();
        }
    });
    // Every property widget leads to applyProperties, which rereads all of them, so the order in
    // which their signals arrive does not matter.
    auto apply = [this] { applyProperties(); };
    connect(ItemText, &QLineEdit::editingFinished, this, apply);
    connect(ItemField, &QComboBox::currentIndexChanged, this, apply);
    connect(ItemFormat, &QComboBox::currentTextChanged, this, apply);
    connect(ItemVariable, &QComboBox::currentIndexChanged, this, apply);
    connect(ItemAlign, &QComboBox::currentIndexChanged, this, apply);
    // ::ui is qualified because the constructor's parameter ui hides the namespace name.
    for (::ui::NumberBox *s : {BandHeight, ItemX, ItemY, ItemWidth, ItemHeight, FontSize}) {
        s->setUserInteraction(m_ui);
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
    }
    for (QCheckBox *c : {Bold, Italic, Wrap})
        connect(c, &QCheckBox::toggled, this, apply);

    // The starting layout is loaded last, once every widget exists and is connected.
    newReport();
}

TFDesigner::~TFDesigner() = default;

void TFDesigner::setFields(const QList<DesignerField> &fields)
{
    m_fields = fields;
    // The blocker keeps the rebuilt list from firing currentIndexChanged into applyProperties;
    // entry 0 is the empty binding.
    const QSignalBlocker block(ItemField);
    ItemField->clear();
    ItemField->addItem(QString(), QString());
    for (const DesignerField &f : fields)
        ItemField->addItem(f.alias, f.binding);
    showProperties();
    m_canvas->update();
}

QString TFDesigner::fieldAlias(const QString &binding) const
{
    // Bindings match without regard to case; an unknown binding is shown as it is.
    for (const DesignerField &f : m_fields)
        if (f.binding.compare(binding, Qt::CaseInsensitive) == 0)
            return f.alias;
    return binding;
}

void TFDesigner::setCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(caption);
}

void TFDesigner::setReport(const ReportLayout &layout, const QString &fileName)
{
    m_layout = layout;
    m_fileName = fileName;
    m_modified = false;
    // The first band, if any, starts selected, with no item.
    m_band = m_layout.bands.isEmpty() ? -1 : 0;
    m_item = -1;
    rebuildTree();
    showProperties();
    m_canvas->relayout();
    // changed() refreshes the window title; m_modified is reset after it, so a freshly set layout
    // counts as unmodified.
    changed();
    m_modified = false;
}

void TFDesigner::newReport()
{
    // The empty layout: header, detail and footer bands on A4.
    ReportLayout l;
    // ensureBand creates each band; the heights are in millimetres.
    l.ensureBand(BandType::PageHeader).height = 20;
    l.ensureBand(BandType::Detail).height = 6;
    l.ensureBand(BandType::PageFooter).height = 15;
    setReport(l, {});
}

bool TFDesigner::openFile(const QString &path)
{
    // A template error is shown to the user and leaves the current layout and file name in place.
    try {
        setReport(ReportTemplate::load(path), path);
        return true;
    } catch (const TemplateError &e) {
        if (m_ui)
            m_ui->showWarning(e.message());
        return false;
    }
}

QString TFDesigner::startPath() const
{
    // The current file when its folder exists; otherwise, with a template folder set, that folder
    // or the file's name inside it; with neither, the file name as it is, possibly empty.
    if (!m_fileName.isEmpty() && QFileInfo(QFileInfo(m_fileName).absolutePath()).isDir())
        return m_fileName;
    if (templateFolder.isEmpty())
        return m_fileName;
    return m_fileName.isEmpty() ? templateFolder : QDir(templateFolder).filePath(QFileInfo(m_fileName).fileName());
}

void TFDesigner::Open()
{
    // Asking to save comes before the file dialog, so cancelling the dialog afterwards keeps the
    // current layout.
    if (!askToSave())
        return;
    const auto name = m_dialogs.openFileName(this, QStringLiteral("Apri report"),
                                             QStringLiteral("Files Report (*.rtm *.RTM)"), startPath());
    if (name)
        openFile(*name);
}

bool TFDesigner::Save()
{
    // Without a file name Save hands over to SaveAs, which sets the name and calls back here.
    if (m_fileName.isEmpty())
        return SaveAs();
    try {
        ReportTemplate::save(m_layout, m_fileName);
        m_modified = false;
        // As in setReport, changed() refreshes the title and the flag is cleared again after it.
        changed();
        m_modified = false;
        return true;
    } catch (const TemplateError &e) {
        if (m_ui)
            m_ui->showWarning(e.message());
        return false;
    }
}

bool TFDesigner::SaveAs()
{
    const auto name = m_dialogs.saveFileName(this, QStringLiteral("Salva report con nome"),
                                             QStringLiteral("Files Report (*.rtm *.RTM)"), startPath());
    if (!name)
        return false;
    QString path = *name;
    // A name without a suffix gets ".rtm": "vendite" becomes "vendite.rtm".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtm");
    // The previous name is restored when saving fails, so later Saves do not aim at the failed
    // path.
    const QString previous = m_fileName;
    m_fileName = path;
    if (!Save()) {
        m_fileName = previous;
        return false;
    }
    return true;
}

bool TFDesigner::askToSave()
{
    // True means go on: nothing modified, no way to ask, the answer No, or a save that worked;
    // false only when a save chosen with Yes fails.
    if (!m_modified || !m_ui)
        return true;
    if (m_ui->askYesNo(QStringLiteral("Il report è stato modificato. Salvarlo?")))
        return Save();
    return true;
}

void TFDesigner::closeEvent(QCloseEvent *event)
{
    if (!askToSave()) {
        event->ignore();
        return;
    }
    // Cleared before QDialog::closeEvent, which can call reject(), so the question is not asked a
    // second time.
    m_modified = false;
    QDialog::closeEvent(event);
}

void TFDesigner::reject()
{
    // Escape and the window's reject path also ask to save first; the dialog stays open when that
    // save fails.
    if (askToSave()) {
        m_modified = false;
        QDialog::reject();
    }
}

void TFDesigner::changed()
{
    m_modified = true;
    // A caption set through setCaption fixes the title; otherwise the title names the file, or
    // "nuovo report" before the first save.
    if (!m_caption.isEmpty())
        return;
    const QString file = m_fileName.isEmpty() ? QStringLiteral("nuovo report") : QFileInfo(m_fileName).fileName();
    setWindowTitle(QStringLiteral("Disegno del report - %1").arg(file));
}

void TFDesigner::rebuildTree()
{
    // Each node stores its band index in UserRole and its item index in UserRole + 1 (-1 for a
    // band node); select and the currentItemChanged handler read these. m_loading mutes the
    // handler while the tree is cleared and refilled.
    m_loading = true;
    Bands->clear();
    QTreeWidgetItem *current = nullptr;
    for (int b = 0; b < m_layout.bands.size(); ++b) {
        const Band &band = m_layout.bands[b];
        auto *node = new QTreeWidgetItem(Bands);
        QString title = bandTypeCaption(band.type);
        if (!band.group.isEmpty())
            title += QStringLiteral(" (") + band.group + u')';
        node->setText(0, title);
        node->setData(0, Qt::UserRole, b);
        node->setData(0, Qt::UserRole + 1, -1);
        // The node matching the current selection is remembered and made current once the whole
        // tree exists.
        if (b == m_band && m_item < 0)
            current = node;
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem &item = band.items[i];
            auto *leaf = new QTreeWidgetItem(node);
            QString text = itemKindName(item.kind);
            // The kind's generic name is kept only for kinds not named below.
            if (item.kind == ItemKind::Label)
                text = QStringLiteral("Testo: ") + item.text;
            else if (item.kind == ItemKind::Field)
                text = QStringLiteral("Campo: ") + fieldAlias(item.field);
            else if (item.kind == ItemKind::Sum)
                text = QStringLiteral("Somma: ") + fieldAlias(item.field);
            else if (item.kind == ItemKind::Line)
                text = QStringLiteral("Linea");
            else if (item.kind == ItemKind::Rect)
                text = QStringLiteral("Riquadro");
            else if (item.kind == ItemKind::SystemVar)
                text = QStringLiteral("Pagina/data");
            leaf->setText(0, text);
            leaf->setData(0, Qt::UserRole, b);
            leaf->setData(0, Qt::UserRole + 1, i);
            if (b == m_band && i == m_item)
                current = leaf;
        }
        node->setExpanded(true);
    }
    if (current)
        Bands->setCurrentItem(current);
    m_loading = false;
}

void TFDesigner::select(int band, int item)
{
    // A band out of range clears the selection; an item out of range falls back to the band
    // itself.
    if (band < 0 || band >= m_layout.bands.size()) {
        m_band = m_item = -1;
    } else {
        m_band = band;
        m_item = item >= 0 && item < m_layout.bands[band].items.size() ? item : -1;
    }
    m_loading = true;
    // The whole tree is scanned for the node with matching indices; m_loading keeps setCurrentItem
    // from calling back into select.
    for (QTreeWidgetItemIterator it(Bands); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == m_band && (*it)->data(0, Qt::UserRole + 1).toInt() == m_item)
            Bands->setCurrentItem(*it);
    m_loading = false;
    showProperties();
    m_canvas->update();
}

// Points into m_layout's lists, so it is fetched again after any change to bands or items instead
// of being kept.
ReportItem *TFDesigner::currentItem()
{
    if (m_band < 0 || m_item < 0)
        return nullptr;
    return &m_layout.bands[m_band].items[m_item];
}

void TFDesigner::showProperties()
{
    // Fills the form from the selection under m_loading, so the widgets' change signals do not
    // reach applyProperties.
    m_loading = true;
    const bool haveBand = m_band >= 0;
    BandHeight->setEnabled(haveBand);
    if (haveBand)
        BandHeight->setValue(m_layout.bands[m_band].height);
    const ReportItem *item = currentItem();
    for (QWidget *w : std::initializer_list<QWidget *>{ItemX, ItemY, ItemWidth, ItemHeight, RemoveButton})
        w->setEnabled(item || (w == RemoveButton && haveBand));
    const bool text = item && item->isText();
    for (QWidget *w : std::initializer_list<QWidget *>{ItemText, FontSize, Bold, Italic, Wrap, ItemAlign})
        w->setEnabled(text);
    // The field list serves data-bound items and pictures; the format also serves system
    // variables.
    ItemField->setEnabled(item && (item->isDataBound() || item->kind == ItemKind::Picture));
    ItemFormat->setEnabled(item && (item->isDataBound() || item->kind == ItemKind::SystemVar));
    ItemVariable->setEnabled(item && item->kind == ItemKind::SystemVar);
    if (item) {
        ItemX->setValue(item->rect.x());
        ItemY->setValue(item->rect.y());
        ItemWidth->setValue(item->rect.width());
        ItemHeight->setValue(item->rect.height());
        ItemText->setText(item->text);
        FontSize->setValue(item->font.size);
        Bold->setChecked(item->font.bold);
        Italic->setChecked(item->font.italic);
        Wrap->setChecked(item->wrap);
        // MatchFixedString compares without case. A binding missing from the list is added as its
        // own entry, so it is shown and not reset to the empty entry on the next apply.
        int field = ItemField->findData(item->field, Qt::UserRole, Qt::MatchFixedString);
        if (field < 0 && !item->field.isEmpty()) {
            ItemField->addItem(item->field, item->field);
            field = ItemField->count() - 1;
        }
        ItemField->setCurrentIndex(std::max(0, field));
        ItemFormat->setCurrentText(item->format);
        // Values not in the lists fall back to their first entry.
        ItemVariable->setCurrentIndex(std::max(0, ItemVariable->findData(int(item->variable))));
        const int h = item->alignment & Qt::AlignHorizontal_Mask;
        ItemAlign->setCurrentIndex(std::max(0, ItemAlign->findData(h)));
    } else {
        // With no item only text, field and format are cleared; the disabled number boxes keep
        // their last values.
        ItemText->clear();
        ItemField->setCurrentIndex(0);
        ItemFormat->setCurrentText(QString());
    }
    ReportName->setText(m_layout.name);
    m_loading = false;
}

void TFDesigner::applyProperties()
{
    // Writes the form back into the selected band and item; band height is written each time, even
    // while an item is selected.
    if (m_loading || m_band < 0)
        return;
    Band &band = m_layout.bands[m_band];
    band.height = BandHeight->value();
    if (ReportItem *item = currentItem()) {
        item->rect = QRectF(ItemX->value(), ItemY->value(), ItemWidth->value(), ItemHeight->value());
        if (item->isText()) {
            item->text = ItemText->text();
            item->font.size = FontSize->value();
            item->font.bold = Bold->isChecked();
            item->font.italic = Italic->isChecked();
            // The one Wrap box sets both wrapping and stretching.
            item->wrap = item->stretch = Wrap->isChecked();
            // Vertical centring is always added to the chosen horizontal alignment.
            item->alignment = ItemAlign->currentData().toInt() | Qt::AlignVCenter;
        }
        if (item->isDataBound() || item->kind == ItemKind::Picture) {
            const QString binding = ItemField->currentData().toString();
            // name is recomputed only when the binding changes: "Orders.Total" gives "Total", and
            // a binding without a dot is used whole, since lastIndexOf gives -1.
            if (binding != item->field) {
                item->field = binding;
                item->name = binding.mid(binding.lastIndexOf(u'.') + 1);
            }
        }
        if (item->isDataBound() || item->kind == ItemKind::SystemVar)
            item->format = ItemFormat->currentText().trimmed();
        if (item->kind == ItemKind::SystemVar)
            item->variable = SystemVar(ItemVariable->currentData().toInt());
    }
    // The tree labels and the canvas size are refreshed, since a text or band height may have
    // changed.
    changed();
    rebuildTree();
    m_canvas->relayout();
}

void TFDesigner::moveItem(int band, int item, const QPointF &to)
{
    ReportItem &i = m_layout.bands[band].items[item];
    // An unchanged position returns early, so a press without net movement does not mark the
    // layout modified.
    if (i.rect.topLeft() == to)
        return;
    i.rect.moveTopLeft(to);
    // The form shows the new position; showProperties runs under m_loading, so nothing is applied
    // back.
    showProperties();
    changed();
    m_canvas->update();
}

void TFDesigner::addBand(BandType type, const QString &group)
{
    QString g = group;
    if ((type == BandType::GroupHeader || type == BandType::GroupFooter) && g.isEmpty()) {
        // A group breaks on a field: the one chosen in the field list, else asked for.
        QString field = ItemField->currentData().toString();
        if (field.isEmpty() && m_ui) {
            const auto answer = m_ui->askInput(QStringLiteral("Nuovo gruppo"), QStringLiteral("Campo di raggruppamento"),
                                               QString());
            if (!answer || answer->trimmed().isEmpty())
                return;
            field = answer->trimmed();
        }
        if (field.isEmpty())
            return;
        // The group is named after the last part of the binding: "Orders.Customer" gives
        // "Customer".
        g = field.mid(field.lastIndexOf(u'.') + 1);
        // A group definition is added only once for each name, so a header and a footer can share
        // it.
        if (!m_layout.groupDef(g))
            m_layout.groups << GroupDef{g, field, false, false};
    }
    // A band of the same type and group is refused with a warning.
    if (m_layout.band(type, g)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("La banda è già presente."));
        return;
    }
    Band &b = m_layout.ensureBand(type, g);
    // New bands get 6 mm for a detail band and 12 mm for any other.
    b.height = type == BandType::Detail ? 6 : 12;
    int index = 0;
    // ensureBand returns a reference, not an index, so the index is found by comparing addresses.
    for (int i = 0; i < m_layout.bands.size(); ++i)
        if (&m_layout.bands[i] == &b)
            index = i;
    m_band = index;
    m_item = -1;
    changed();
    rebuildTree();
    showProperties();
    m_canvas->relayout();
}

void TFDesigner::addItem(ItemKind kind)
{
    if (m_band < 0) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Scegliere prima una banda."));
        return;
    }
    Band &band = m_layout.bands[m_band];
    ReportItem item;
    item.kind = kind;
    // New items start 1 mm down, higher in bands shorter than 6 mm: a 3 mm band gives max(0, -2) =
    // 0, a 20 mm band min(1, 15) = 1.
    const double y = std::min(1.0, std::max(0.0, band.height - 5));
    item.rect = QRectF(0, y, 40, 5);
    switch (kind) {
    case ItemKind::Label:
        item.text = QStringLiteral("Testo");
        break;
    case ItemKind::Field:
    case ItemKind::Sum:
        // The binding comes from the field list's current entry and may be empty.
        item.field = ItemField->currentData().toString();
        item.name = item.field.mid(item.field.lastIndexOf(u'.') + 1);
        if (kind == ItemKind::Sum)
            item.format = QStringLiteral("#,0.00;-#,0.00");
        break;
    case ItemKind::SystemVar:
        item.variable = SystemVar::PageNofM;
        break;
    case ItemKind::Line:
        // A new line spans the page body width with zero height.
        item.rect = QRectF(0, y, m_layout.page.bodyWidth(), 0);
        break;
    case ItemKind::Rect:
        // A new frame fills the band's height, at least 2 mm.
        item.rect = QRectF(0, 0, 40, std::max(2.0, band.height));
        break;
    default:
        break;
    }
    band.items << item;
    m_item = int(band.items.size()) - 1;
    changed();
    rebuildTree();
    showProperties();
    m_canvas->relayout();
}

void TFDesigner::Remove()
{
    if (m_band < 0)
        return;
    // With an item selected only that item goes; otherwise the whole band goes and the first
    // remaining band is selected.
    if (m_item >= 0) {
        m_layout.bands[m_band].items.removeAt(m_item);
        m_item = -1;
    } else {
        m_layout.bands.removeAt(m_band);
        m_band = m_layout.bands.isEmpty() ? -1 : 0;
    }
    changed();
    rebuildTree();
    showProperties();
    m_canvas->relayout();
}

// Runs the designer modally on a copy of layout, offering each qualified field name of data as
// both binding and alias. The preview callback captures data and dialogs by reference, which holds
// because the designer lives only inside this call. Returns the designer's file name once the
// dialog ends.
QString DesignReport(const ReportLayout &layout, const QString &fileName, ReportData &data, IReportDialogs &dialogs,
                     platform::IUserInteraction *ui, QWidget *parent)
{
    TFDesigner designer(dialogs, ui, parent);
    QList<DesignerField> fields;
    for (const QString &f : data.qualifiedFieldNames())
        fields << DesignerField{f, f};
    designer.setFields(fields);
    designer.setReport(layout, fileName);
    designer.preview = [&](const ReportLayout &l) { PreviewReport(l, data, dialogs, ui, parent); };
    dialogs.runModal(designer);
    return designer.fileName();
}

} // namespace reports
