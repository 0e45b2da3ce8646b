/*
 * Shows a modal icon list of the document types read from the Doc00 table, keeping only those
 * whose SCADENZE text passes OffersDueDates, and returns the one picked. The list is rebuilt each
 * time the dialog is shown: showEvent calls FormShow, which clears the list, reads the table from
 * first to last and then closes it. Each item carries the type's code and sign text in custom
 * roles, and the selected* accessors read these back. OK stays disabled until an item is selected,
 * and a double-click on a selected item accepts the dialog.
 */
#include "cashbook/TFormTipi.h"

#include "cashbook/Dati.h"
#include "cashbook/DocumentImport.h"
#include "core/Util.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cashbook {

TFormTipi::TFormTipi(TDati &dati, const QStringList &iconFolders, platform::IUserInteraction *ui,
                     QWidget *parent)
    : QDialog(parent), m_dati(dati), m_iconFolders(iconFolders), m_ui(ui)
{
    setObjectName(QStringLiteral("FormTipi"));
    setModal(true);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setGridSize(QSize(130, 72));
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setWordWrap(true);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // OK starts disabled. The selection handler below turns it on only while selected() finds an
    // item, so accepting through OK always leaves a choice for the accessors.
    BitBtn1->setEnabled(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QListWidget::itemSelectionChanged, this,
            [this] { BitBtn1->setEnabled(selected() != nullptr); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // Accepts only when the double-clicked item is also selected, so selectedCode() and the
        // other accessors then return that item's values.
        if (item && item->isSelected())
            accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(480, 320);
}

void TFormTipi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormTipi::FormShow()
{
    // The list is rebuilt on every show, so changes to the types table since the last show appear.
    // OK is disabled again because the cleared list has nothing selected.
    ListView1->clear();
    BitBtn1->setEnabled(false);
    engine::Table *doc = m_dati.Doc00;
    try {
        // The table is opened here for the read and closed after the loop, whether or not a read
        // error was caught.
        doc->open();
        const QIcon standard = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        for (doc->first(); !doc->eof(); doc->next()) {
            const QString sign = doc->fieldByName(QStringLiteral("SCADENZE")).asString().trimmed();
            // Types whose sign text OffersDueDates rejects get no item at all.
            if (!OffersDueDates(sign))
                continue;
            auto *item = new QListWidgetItem(doc->fieldByName(QStringLiteral("DESCRIZION")).asString(), ListView1);
            item->setData(CodeRole, doc->fieldByName(QStringLiteral("DOC")).asString());
            item->setData(SignRole, sign);
            // The standard file icon stays when no icon file for the type is found, or when the
            // file that is found gives a null icon.
            item->setIcon(standard);
            // The type's own icon, looked for by its file name only, so that
            // the stored name cannot point outside the program's folders.
            const QString iconName = QFileInfo(doc->fieldByName(QStringLiteral("ICONA")).asString().trimmed()
                                                   .replace(QLatin1Char('\\'), QLatin1Char('/')))
                                         .fileName();
            // For example, a stored "..\icone\cassa.ico" becomes "cassa.ico". An empty value, or
            // one ending in a separator, gives an empty name and no search. Folders are tried in
            // the order given, and the first one that holds a file of that name ends the search.
            if (!iconName.isEmpty()) {
                for (const QString &folder : m_iconFolders) {
                    const QString path = core::JoinPath(folder, iconName);
                    if (QFileInfo(path).isFile()) {
                        const QIcon icon(path);
                        if (!icon.isNull())
                            item->setIcon(icon);
                        break;
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        // The warning is shown only when an interaction object was given. Items added before the
        // error stay in the list.
        if (m_ui)
            m_ui->showWarning(QString::fromUtf8(e.what()));
    }
    doc->close();
}

QListWidgetItem *TFormTipi::selected() const
{
    const QList<QListWidgetItem *> items = ListView1->selectedItems();
    // Null when nothing is selected. The three accessors below turn that into an empty string.
    return items.isEmpty() ? nullptr : items.first();
}

QString TFormTipi::selectedCode() const
{
    QListWidgetItem *i = selected();
    return i ? i->data(CodeRole).toString() : QString();
}

QString TFormTipi::selectedSign() const
{
    QListWidgetItem *i = selected();
    return i ? i->data(SignRole).toString() : QString();
}

QString TFormTipi::selectedDescription() const
{
    QListWidgetItem *i = selected();
    return i ? i->text() : QString();
}

} // namespace cashbook
