/*
 * Shows a built page model in a print-preview dialog: a toolbar for printing, exporting, paging
 * and zoom sits over a scroll area whose PreviewPage paints one page at a chosen scale. Every page
 * change goes through showPage, which routes it through the PageNumber spin box so that its
 * valueChanged signal drives the repaint and the button states. Zoom is kept as a percent, with 0
 * meaning whole page and -1 page width. Those two fitting modes recompute the scale whenever the
 * dialog or its viewport is resized. PreviewReport builds the model from a layout and data and
 * runs the dialog modally.
 */
#include "reports/TFPreview.h"

#include "platform/UserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPrinter.h"
#include "ui/NumberBox.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

// One page of the model on a white sheet with a thin shadow.
class PreviewPage : public QWidget {
public:
    // Only a reference to the model is held, so the model must outlive the page; TFPreview passes
    // its own member.
    PreviewPage(const PageModel &model, QWidget *parent) : QWidget(parent), m_model(model) {}

    void setPage(int index)
    {
        m_index = index;
        update();
    }
    // The scale is in pixels per millimetre of paper, and the widget is fixed to the scaled sheet
    // plus Border on each side. For example, a 210×297 mm page at 2 px/mm gives 436×610 pixels.
    void setScale(double dotsPerMm)
    {
        m_scale = dotsPerMm;
        const QSizeF paper = m_model.paperSize * m_scale;
        setFixedSize(int(paper.width()) + 2 * Border, int(paper.height()) + 2 * Border);
        update();
    }
    double scale() const { return m_scale; }
    static constexpr int Border = 8;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QRectF sheet(Border, Border, m_model.paperSize.width() * m_scale, m_model.paperSize.height() * m_scale);
        // The shadow is a translucent copy of the sheet offset 3 pixels down and right, painted
        // before the sheet so only its edge shows.
        p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Only an index inside the model is painted, so an empty model shows a blank sheet.
        // Clipping hides anything drawn past the paper edge.
        if (m_index >= 0 && m_index < m_model.pageCount()) {
            p.setClipRect(sheet);
            paintPage(p, m_model.pages[m_index], m_scale, sheet.topLeft());
        }
    }

private:
    const PageModel &m_model;
    int m_index = 0;
    double m_scale = 2;
};

namespace {

// Each toolbar button is named for lookup, auto-raised, and reuses its text as tooltip, with a
// standard style icon beside the text.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TFPreview::TFPreview(PageModel model, IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_model(std::move(model)), m_dialogs(dialogs), m_ui(ui)
{
    setObjectName(QStringLiteral("TFPreview"));
    setWindowTitle(m_model.title.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                           : QStringLiteral("Anteprima di stampa - ") + m_model.title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    Print = toolButton(bar, "Print", QStringLiteral("Stampa"), QStyle::SP_DialogSaveButton);
    SavePdf = toolButton(bar, "SavePdf", QStringLiteral("Salva"), QStyle::SP_DriveFDIcon);
    SavePdf->setToolTip(QStringLiteral("Salva come PDF, pagina web, RTF, Excel, immagini o SVG"));
    First = toolButton(bar, "First", QStringLiteral("Prima"), QStyle::SP_MediaSkipBackward);
    Prior = toolButton(bar, "Prior", QStringLiteral("Precedente"), QStyle::SP_MediaSeekBackward);
    PageNumber = new ::ui::IntegerBox(bar, m_ui);
    PageNumber->setObjectName(QStringLiteral("PageNumber"));
    // The range keeps at least one page, so an empty model still has a valid value of 1.
    PageNumber->setRange(1, std::max(1, m_model.pageCount()));
    PageOf = new QLabel(bar);
    PageOf->setObjectName(QStringLiteral("PageOf"));
    Next = toolButton(bar, "Next", QStringLiteral("Successiva"), QStyle::SP_MediaSeekForward);
    Last = toolButton(bar, "Last", QStringLiteral("Ultima"), QStyle::SP_MediaSkipForward);
    Zoom = new QComboBox(bar);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    // Item data is the value setZoom takes: 0 fits the whole page, -1 fits the width, and positive
    // values are percents of real size.
    Zoom->addItem(QStringLiteral("Pagina intera"), 0);
    Zoom->addItem(QStringLiteral("Larghezza pagina"), -1);
    for (int z : {50, 75, 100, 150, 200})
        Zoom->addItem(QStringLiteral("%1%").arg(z), z);
    Close = toolButton(bar, "Close", QStringLiteral("Chiudi"), QStyle::SP_DialogCloseButton);
    for (QWidget *w : std::initializer_list<QWidget *>{Print, SavePdf, First, Prior, PageNumber, PageOf, Next, Last, Zoom})
        barLayout->addWidget(w);
    barLayout->addStretch();
    barLayout->addWidget(Close);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_page = new PreviewPage(m_model, m_scroll);
    m_scroll->setWidget(m_page);
    // Viewport resizes are filtered so the fitting modes track the visible area, not only the
    // dialog size.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    connect(First, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(Prior, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(Next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(Last, &QToolButton::clicked, this, [this] { showPage(m_model.pageCount()); });
    // Typing a number, the arrow keys and showPage's own setValue all reach the page through this
    // connection.
    connect(PageNumber, &QSpinBox::valueChanged, this, [this](int v) { showPage(v); });
    connect(Zoom, &QComboBox::currentIndexChanged, this, &TFPreview::zoomChanged);
    connect(Print, &QToolButton::clicked, this, &TFPreview::PrintClick);
    connect(SavePdf, &QToolButton::clicked, this, &TFPreview::SavePdfClick);
    connect(Close, &QToolButton::clicked, this, &QDialog::reject);

    // As large as a page wants, within the screen it opens on (an 800-pixel
    // screen included), frame and title bar left room.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 900×1000 area is assumed.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 900, 1000);
    // On a narrow screen the buttons show their pictures only (the caption stays as tip).
    if (bar->sizeHint().width() > room.width() * 9 / 10)
        for (QToolButton *b : bar->findChildren<QToolButton *>())
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The size is capped at 900×1000 and at 90% of the available area; e.g. a 1280×800 area gives
    // 900×720.
    resize(std::min(900, room.width() * 9 / 10), std::min(1000, room.height() * 9 / 10));
    // The viewport may not have its final size yet. Because 0 is a fitting mode, later resize
    // events recompute the scale.
    setZoom(0);
    showPage(1);
}

TFPreview::~TFPreview() = default;

int TFPreview::currentPage() const
{
    return PageNumber->value();
}

void TFPreview::showPage(int page)
{
    // The page is clamped to 1..pageCount (1 when empty). For example, with 5 pages, Next on page
    // 5 asks for 6, which is clamped to 5. That matches the box, so the page is just repainted.
    page = std::clamp(page, 1, std::max(1, m_model.pageCount()));
    if (PageNumber->value() != page) {
        PageNumber->setValue(page); // comes back here through valueChanged
        return;
    }
    m_page->setPage(page - 1);
    updateControls();
}

double TFPreview::scale() const
{
    return m_page->scale();
}

void TFPreview::setZoom(int percent)
{
    m_zoom = percent;
    // A percent scales real millimetres on screen, so at 96 dpi 100% is about 3.78 px/mm.
    const double screenPerMm = logicalDpiX() / 25.4;
    const QSize view = m_scroll->viewport()->size() - QSize(2 * PreviewPage::Border, 2 * PreviewPage::Border);
    double s;
    if (percent > 0) {
        s = screenPerMm * percent / 100.0;
    } else if (percent < 0) {
        s = view.width() / m_model.paperSize.width();
    } else {
        // Whole page takes the smaller ratio. For example, a 600×800 viewport less 16 per side
        // leaves 584×784, and for A4 that gives min(584/210, 784/297) ≈ 2.64.
        s = std::min(view.width() / m_model.paperSize.width(), view.height() / m_model.paperSize.height());
    }
    // The 0.5 px/mm floor keeps a tiny viewport from shrinking the page to nothing.
    m_page->setScale(std::max(0.5, s));
    const int index = Zoom->findData(percent);
    if (index >= 0 && Zoom->currentIndex() != index) {
        // The blocker stops currentIndexChanged from calling zoomChanged and setting the zoom a
        // second time.
        const QSignalBlocker block(Zoom);
        Zoom->setCurrentIndex(index);
    }
}

void TFPreview::zoomChanged(int index)
{
    setZoom(Zoom->itemData(index).toInt());
}

void TFPreview::updateControls()
{
    const int n = m_model.pageCount();
    // With zero pages, n is 0 and the current page is 1, so all four navigation buttons are
    // disabled.
    PageOf->setText(QStringLiteral("di %1").arg(n));
    First->setEnabled(currentPage() > 1);
    Prior->setEnabled(currentPage() > 1);
    Next->setEnabled(currentPage() < n);
    Last->setEnabled(currentPage() < n);
}

void TFPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Fixed percents keep their scale when the window is resized; only the two fitting modes
    // follow the size.
    if (m_zoom <= 0)
        setZoom(m_zoom);
}

bool TFPreview::eventFilter(QObject *watched, QEvent *event)
{
    // This catches viewport size changes that happen without the dialog resizing, such as scroll
    // bars appearing or disappearing.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom <= 0)
        setZoom(m_zoom);
    return QDialog::eventFilter(watched, event);
}

void TFPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(currentPage() - 1);
        return;
    case Qt::Key_Home:
        // Home and End jump to the first or last page only with Ctrl held; without it they fall
        // through to default dialog handling.
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(m_model.pageCount());
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void TFPreview::PrintClick()
{
    ReportPrinter printer(m_dialogs, this);
    // The job name falls back to the model title when none was set.
    switch (printer.print(m_model, m_jobName.isEmpty() ? m_model.title : m_jobName)) {
    case ReportPrinter::Result::Printed:
        // afterPrint runs only after a successful print; a cancelled print does nothing.
        if (afterPrint)
            afterPrint();
        break;
    case ReportPrinter::Result::Failed:
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile stampare il documento."));
        break;
    case ReportPrinter::Result::Cancelled:
        break;
    }
}

QString TFPreview::PdfNameForTitle(const QString &title)
{
    QString name;
    for (const QChar c : title)
        name += QStringLiteral("\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control ? QChar(u' ') : c;
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("Documento") : name) + QStringLiteral(".pdf");
}

void TFPreview::SavePdfClick()
{
    const QString proposedType = exportFormatInfo(ExportFormat::Pdf).filter;
    QString type = proposedType;
    const auto name = m_dialogs.saveFileNameOfType(this, QStringLiteral("Salva con nome"), exportFilters(),
                                                   m_pdfName.isEmpty() ? PdfNameForTitle(m_model.title) : m_pdfName,
                                                   &type);
    if (!name)
        return;
    // A type the user chose gives the format, and its suffix to the name; with
    // the type proposed, a suffix the user typed chooses the format.
    QString path = *name;
    const std::optional<ExportFormat> typed = exportFormatOfFile(path);
    // If the user changed the type in the dialog, that type's format wins over any suffix they
    // typed.
    std::optional<ExportFormat> format = type != proposedType ? exportFormatOfFilter(type) : std::nullopt;
    if (!format)
        format = typed.value_or(ExportFormat::Pdf);
    // A recognised suffix that disagrees with the format is replaced, and a name without a
    // recognised one gets the suffix appended. For example, "a.pdf" saved as another type loses
    // ".pdf", while "a.txt" exported as PDF becomes "a.txt.pdf".
    if (typed != format) {
        if (typed)
            path.chop(QFileInfo(path).suffix().size() + 1);
        path += u'.' + exportFormatInfo(*format).suffix;
    }
    // The dialog asked about overwriting the name it gave: the other files
    // (another suffix, a page set's numbered files) are asked about here.
    const QStringList files = exportFileNames(path, *format, m_model.pageCount());
    QStringList existing;
    for (const QString &f : files)
        if (f != *name && QFileInfo::exists(f))
            existing << QFileInfo(f).fileName();
    // Without a ui, existing files are overwritten without asking.
    if (!existing.isEmpty() && m_ui &&
        !m_ui->askYesNo(existing.size() == 1
                            ? QStringLiteral("Il file %1 esiste già. Vuoi sovrascriverlo?").arg(existing.first())
                            : QStringLiteral("Esistono già i file %1. Vuoi sovrascriverli?")
                                  .arg(existing.join(QStringLiteral(", ")))))
        return;
    if (!exportReport(m_model, path, *format)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile salvare il file %1.").arg(path));
        return;
    }
    // More than one file means a one-file-per-page export, so the message names the first and last
    // files.
    if (files.size() > 1 && m_ui)
        m_ui->showMessage(QStringLiteral("Salvate %1 pagine, una per file: da %2 a %3.")
                              .arg(files.size())
                              .arg(QFileInfo(files.first()).fileName(), QFileInfo(files.last()).fileName()));
}

void PreviewReport(const ReportLayout &layout, ReportData &data, IReportDialogs &dialogs,
                   platform::IUserInteraction *ui, QWidget *parent, const QString &jobName, const QString &pdfName)
{
    // The model is built from the layout and data before the dialog exists, and is moved into it.
    TFPreview preview(ReportEngine::build(layout, data), dialogs, ui, parent);
    // Empty names keep the defaults: the model title for the print job and a title-based PDF name.
    if (!jobName.isEmpty())
        preview.setJobName(jobName);
    if (!pdfName.isEmpty())
        preview.setPdfName(pdfName);
    dialogs.runModal(preview);
}

} // namespace reports
