/*
 * Edits the description and folder of one data-folder entry. The caller sets Description and
 * Folder, showEvent copies them into the edits, and accept validates the folder and writes both
 * back only when the dialog closes with OK. The browse button or F2 opens Picker at the typed
 * folder. A cancelled dialog leaves Description and Folder as they were.
 */
#include "datafolders/TFConfig.h"

#include "core/Util.h"
#include "datafolders/TLDSDirTree.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace datafolders {

TFConfig::TFConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Configurazione archivio"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    form->addRow(QStringLiteral("Descrizione archivio"), Edit1);
    auto *folderRow = new QHBoxLayout;
    DirectoryEdit1 = new QLineEdit(this);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    Browse = new QPushButton(QStringLiteral("..."), this);
    Browse->setObjectName(QStringLiteral("Browse"));
    // A button that is not auto-default does not take over Enter when it has focus, so Enter still
    // reaches OK.
    Browse->setAutoDefault(false);
    folderRow->addWidget(DirectoryEdit1);
    folderRow->addWidget(Browse);
    form->addRow(QStringLiteral("Directory archivi"), folderRow);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OK = buttons->button(QDialogButtonBox::Ok);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = buttons->button(QDialogButtonBox::Cancel);
    Cancel->setText(QStringLiteral("Annulla"));
    // accepted is wired to the overridden accept, so the folder check runs for both the OK button
    // and Enter.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFConfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFConfig::reject);
    connect(Browse, &QPushButton::clicked, this, &TFConfig::BrowseClick);
    layout->addWidget(buttons);
    // The picker is created once, owned by the dialog, and reused on each browse.
    Picker = new TLDSDirTree(this);
    Picker->Title = QStringLiteral("Directory archivi");
}

void TFConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fields are reloaded on every show, so values set before exec appear, and text typed
    // during an earlier cancelled showing is replaced.
    Edit1->setText(Description);
    DirectoryEdit1->setText(Folder);
}

void TFConfig::keyPressEvent(QKeyEvent *event)
{
    // F2 does the same as the button; every other key goes to QDialog, which handles Escape and
    // Enter.
    if (event->key() == Qt::Key_F2) {
        BrowseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFConfig::BrowseClick()
{
    // The picker opens at whatever is typed; if the user cancels it, the edit stays as it was.
    Picker->SetCurrentDir(DirectoryEdit1->text());
    if (Picker->Execute(this))
        DirectoryEdit1->setText(Picker->GetSelectedDir());
}

void TFConfig::accept()
{
    // The folder as typed: a blank at its end is part of a folder's name, and
    // one in front leaves a path that does not start at the root.
    const QString typed = DirectoryEdit1->text();
    // An empty folder is allowed through; a name such as "Archivi", with no root, is refused.
    if (!typed.isEmpty() && QDir::isRelativePath(QDir::fromNativeSeparators(typed))) {
        // Without warn the refusal is silent, but the dialog still stays open with focus on the
        // folder.
        if (warn)
            warn(QStringLiteral("«Directory archivi»: «%1» non è il percorso completo di una cartella.\n"
                                "Scriverlo dalla radice (ad esempio /home/utente/Archivi), oppure scegliere la cartella con «...».")
                     .arg(typed));
        DirectoryEdit1->setFocus();
        return;
    }
    // Both fields are written only after the check has passed.
    Description = Edit1->text();
    // The typed text goes through core::LocalToUncPath first, and its result goes through
    // core::StripTrailingBackslash.
    Folder = core::StripTrailingBackslash(core::LocalToUncPath(typed));
    QDialog::accept();
}

} // namespace datafolders
