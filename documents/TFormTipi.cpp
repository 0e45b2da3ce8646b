/*
 * Shows the document types stored in DOC00 as a list to choose from, and lets the person add,
 * change or delete them. FillList reads the rows through a filtered query and turns each into an
 * item with setItem. setItem keeps the values that Selected later reads back from the item's
 * columns, and fitDescriptions then widens the list to fit. OK is enabled only while an item is
 * selected, and OK or a double-click accepts only with a selection. Deletion goes through
 * withStoredDocumentType, which opens DOC00 for the action only when it is closed.
 */
#include "documents/TFormTipi.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "documents/Host.h"
#include "documents/Rows.h"
#include "documents/TFScTipi.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace documents {

void withStoredDocumentType(Host &host, const QString &code, const std::function<void(engine::Table &)> &action)
{
    // The shared DOC00 table of the data module is used, so its open state is remembered and
    // restored rather than assumed.
    engine::Table &doc = *host.dati().Doc00;
    ui::runUserAction(host.ui(), [&] {
        const bool wasOpen = doc.isActive();
        if (!wasOpen)
            doc.open();
        // The row is found on the DOC index by the type's code; a code not stored leaves action
        // unrun and the table as it was.
        doc.setIndexName(QStringLiteral("DOC"));
        if (doc.findKey({code}))
            action(doc);
        // Closed only when this call opened it, so a caller that had it open keeps it open.
        if (!wasOpen)
            doc.close();
    });
}

TFormTipi::TFormTipi(Host &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FormTipi"));
    setWindowTitle(QStringLiteral("Tipi documento"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Column 0 shows the description (with the VAT-inclusive note), column 1 the code, 2 the
    // causal, 3 the kind and 4 S or N; Selected and SelectCode read these columns by index, so the
    // order must stay.
    ListView1->setHeaderLabels({QStringLiteral("CODICE"), QStringLiteral("DOC"), QStringLiteral("COD_CAUS"),
                                QStringLiteral("TIPO"), QStringLiteral("IVA")});
    ListView1->setRootIsDecorated(false);
    ListView1->setIconSize(QSize(24, 24));
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 0 stretches over the width the other columns leave; the others take their content's
    // width.
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    const auto button = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(style()->standardIcon(icon), text, this);
        b->setObjectName(QLatin1String(name));
        // No button but OK becomes the default on focus, so Enter always means OK.
        b->setAutoDefault(false);
        return b;
    };
    Aggiungi = button("Aggiungi", QStringLiteral("A&ggiungi"), QStyle::SP_FileIcon);
    Modifica = button("Modifica", QStringLiteral("&Modifica"), QStyle::SP_FileDialogDetailedView);
    Cancella = button("Cancella", QStringLiteral("&Cancella"), QStyle::SP_TrashIcon);
    BitBtn1 = button("BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    BitBtn1->setDefault(true);
    BitBtn2 = button("BitBtn2", QStringLiteral("&Annulla"), QStyle::SP_DialogCancelButton);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Aggiungi);
    buttons->addWidget(Modifica);
    buttons->addWidget(Cancella);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { BitBtn1->setEnabled(!ListView1->selectedItems().isEmpty()); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Selected())
            accept();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (Selected())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Aggiungi, &QPushButton::clicked, this, &TFormTipi::AggiungiClick);
    connect(Modifica, &QPushButton::clicked, this, &TFormTipi::ModificaClick);
    connect(Cancella, &QPushButton::clicked, this, &TFormTipi::CancellaClick);
    resize(560, 360);
}

void TFormTipi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (for example a window restored after
    // being minimized), so the list is refilled and OK reset only when the program itself shows
    // the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TFormTipi::FormShow()
{
    FillList();
    // Disabled after filling because the new list starts with no selection.
    BitBtn1->setEnabled(false);
}

void TFormTipi::FillList()
{
    ListView1->clear();
    engine::SqlStatement st(QStringLiteral("SELECT * FROM DOC00 "));
    // The always-true condition lets each filter below be added with its own AND, whichever of
    // them apply.
    st.line(QStringLiteral("WHERE 1=1 "));
    if (!ExcludedType.trimmed().isEmpty())
        st.line(QStringLiteral("AND DOC<>")).value(ExcludedType).add(QStringLiteral(" "));
    if (!ShowVatInclusive)
        st.line(QStringLiteral("AND IVA=FALSE "));
    // KindFilter matches any COMMESSE text that contains it: the filter "V" becomes like '%V%'.
    if (!KindFilter.trimmed().isEmpty())
        st.line(QStringLiteral("AND COMMESSE like "))
            .value(QString(QLatin1Char('%') + KindFilter.trimmed() + QLatin1Char('%')))
            .add(QStringLiteral(" "));
    st.line(QStringLiteral("ORDER BY DOC"));
    for (const QVariantMap &row : ReadRows(m_host.dati(), st)) {
        auto *item = new QTreeWidgetItem(ListView1);
        setItem(item, row.value(QStringLiteral("DOC")).toString(), row.value(QStringLiteral("DESCRIZION")).toString(),
                row.value(QStringLiteral("CAUSALE")).toString(), row.value(QStringLiteral("TIPO")).toInt(),
                row.value(QStringLiteral("IVA")).toBool(), row.value(QStringLiteral("ICONA")).toString());
    }
    // Run after the rows are in, since the widths come from the item texts.
    fitDescriptions();
}

void TFormTipi::fitDescriptions()
{
    // The list is made wide enough for every description to show whole (the
    // first column stretches over what the others leave), within a small screen.
    int needed = 2 * ListView1->frameWidth() + ListView1->verticalScrollBar()->sizeHint().width();
    const QFontMetrics metrics = ListView1->fontMetrics();
    // Each column adds its widest text plus 16, or its header's hint when that is wider. Column 0
    // also adds the icon width plus 8. Example: with 24-pixel icons and a 200-pixel description,
    // column 0 needs 200 + 24 + 8 + 16 = 248.
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        int widest = ListView1->header()->sectionSizeHint(c);
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const int icon = c == 0 ? ListView1->iconSize().width() + 8 : 0;
            widest = std::max(widest, metrics.horizontalAdvance(ListView1->topLevelItem(i)->text(c)) + icon + 16);
        }
        needed += widest;
    }
    // The frames and the vertical scroll bar are already counted in needed.
    ListView1->setMinimumWidth(std::min(needed, 1200));
}

void TFormTipi::setItem(QTreeWidgetItem *item, const QString &code, const QString &description,
                        const QString &causal, int kind, bool vatInclusive, const QString &icon)
{
    // Only the shown text carries the VAT-inclusive note.
    item->setText(0, vatInclusive ? description + QStringLiteral(" (IVA COMP.)") : description);
    item->setText(1, code);
    item->setText(2, causal);
    item->setText(3, QString::number(kind));
    // Selected turns "S" back into true; any other text reads as false.
    item->setText(4, vatInclusive ? QStringLiteral("S") : QStringLiteral("N"));
    // The bare description is kept in the item data, so Selected hands it over without the note.
    item->setData(0, Qt::UserRole, description);
    // The type's icon from the program folder, else Default.ico there, else a plain one.
    const QString folder = m_host.main.session().DirPrg();
    QString file = icon.trimmed().isEmpty() ? QString() : core::JoinPath(folder, icon.trimmed());
    if (file.isEmpty() || !QFileInfo::exists(file))
        file = core::JoinPath(folder, QStringLiteral("Default.ico"));
    item->setIcon(0, QFileInfo::exists(file) ? QIcon(file) : style()->standardIcon(QStyle::SP_FileIcon));
}

std::optional<DocumentType> TFormTipi::Selected() const
{
    const QList<QTreeWidgetItem *> items = ListView1->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    // Only the first selected item counts. Its values are those of the list as last filled, not
    // read from DOC00 again.
    const QTreeWidgetItem *item = items.first();
    DocumentType t;
    t.description = item->data(0, Qt::UserRole).toString();
    t.code = item->text(1);
    t.causal = item->text(2);
    t.kind = item->text(3).toInt();
    t.vatInclusive = item->text(4) == QLatin1String("S");
    return t;
}

bool TFormTipi::SelectCode(const QString &code)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // Compared without case and with the code trimmed, so " fa " finds the item coded FA. The
        // first match wins.
        if (item->text(1).compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            ListView1->setCurrentItem(item);
            // Selecting also fires itemSelectionChanged, which enables OK as a click would.
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void TFormTipi::AggiungiClick()
{
    openCard(true);
}

void TFormTipi::ModificaClick()
{
    // Changing needs a selected type; without one the click does nothing.
    if (Selected())
        openCard(false);
}

void TFormTipi::openCard(bool isNew)
{
    // The card is friend of this class and gets the list itself, so it can reach setItem and the
    // other private members.
    TFScTipi card(m_host, *this);
    card.IsNew = isNew;
    m_host.run(card);
}

void TFormTipi::CancellaClick()
{
    const std::optional<DocumentType> type = Selected();
    if (!type)
        return;
    if (!m_host.ui()->askYesNo(QStringLiteral("Vuoi cancellare il modello di documento?")))
        return;
    // Set only when remove returns; a failure raised by remove skips it and is handled by
    // withStoredDocumentType's user action, so the item stays.
    bool removed = false;
    withStoredDocumentType(m_host, type->code, [&removed](engine::Table &doc) {
        doc.remove();
        removed = true;
    });
    // A type that documents use stays (its refusal says where it is used).
    if (removed)
        delete ListView1->selectedItems().value(0);
}

} // namespace documents
