/*
 * Builds the Qt windows for the archive engine's questions: text and password prompts, the
 * overwrite and error confirmations, message boxes, and folder and file pickers. Each
 * ArchiveDialogs method parents its window to parent(), the window the person works in, runs it
 * modally and turns the outcome into the engine's values. Texts are read from
 * DialogTexts::current() when each window is built. Message boxes come from buildMessageBox, whose
 * buttons are narrowed by offeredButtons; each button carries its result in a "modalResult"
 * property that messageDlg reads back after exec.
 */
#include "ui/ArchiveDialogs.h"

#include "archive/DialogTexts.h"
#include "ui/AskingWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

using namespace archive;

namespace {

// Question icon at 32 by 32 from the parent's style, so parent must not be null; top-aligned so it
// stays beside the first text line.
QLabel *iconLabel(QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

// Buttons made here end the dialog with their own result through done(), so exec() returns that
// number.
QPushButton *resultButton(QDialog *dialog, QHBoxLayout *row, const QString &text, int result,
                          const char *name)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the default, and Return keeps going
    // to the one set with setDefault.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    row->addWidget(button);
    return button;
}

} // namespace

// ---- Input and password ------------------------------------------------------------------

TArchiveInputDialog::TArchiveInputDialog(const QString &caption, const QString &prompt,
                                         const QString &value, bool password, QWidget *parent)
    : QDialog(parent)
{
    const DialogTexts &t = DialogTexts::current();
    setObjectName(password ? QStringLiteral("InputPassword") : QStringLiteral("InputQuery"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    Prompt = new QLabel(prompt, this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Prompt->setWordWrap(true);
    layout->addWidget(Prompt);
    Edit = new QLineEdit(value, this);
    Edit->setObjectName(QStringLiteral("Edit"));
    // The edit accepts at most 511 characters; longer typing or pasting is cut there.
    Edit->setMaxLength(511);
    Edit->setMinimumWidth(password ? 340 : 440);
    if (password)
        Edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(Edit);
    auto *row = new QHBoxLayout;
    row->addStretch();
    OK = new QPushButton(t.ok, this);
    OK->setObjectName(QStringLiteral("OK"));
    // OK is the default, so Return in the edit accepts the dialog.
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    Cancel = new QPushButton(t.cancel, this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(OK);
    row->addWidget(Cancel);
    row->addStretch();
    layout->addLayout(row);
    // Focus and a full selection mean that the first key typed replaces the given value.
    Edit->setFocus();
    Edit->selectAll();
}

QString TArchiveInputDialog::value() const
{
    return Edit->text();
}

// ---- Overwrite ---------------------------------------------------------------------------

TOverwriteDialog::TOverwriteDialog(const QString &destName, const QString &destInfo,
                                   const QString &entryName, const QString &entryInfo, QWidget *parent)
    : QDialog(parent)
{
    const DialogTexts &t = DialogTexts::current();
    setObjectName(QStringLiteral("OverwriteDialog"));
    setWindowTitle(t.confirmFileOverwrite);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Grid columns: the icon spans the four rows in column 0, the captions sit in column 1 and the
    // values in column 2.
    grid->addWidget(iconLabel(this), 0, 0, 4, 1);
    // Puts a value label in column 2 of the given row, naming it only when a name is passed.
    const auto line = [&](int row, const QString &text, const char *name) {
        auto *label = new QLabel(text, this);
        if (name)
            label->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, row, 2);
        return label;
    };
    grid->addWidget(new QLabel(t.replaceFile, this), 0, 1);
    DestName = line(0, destName, "DestName");
    DestInfo = line(1, destInfo, "DestInfo");
    grid->addWidget(new QLabel(t.withFile, this), 2, 1);
    EntryName = line(2, entryName, "EntryName");
    EntryInfo = line(3, entryInfo, "EntryInfo");
    // Only the value column stretches, so long names and infos take the extra width.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    auto *row = new QHBoxLayout;
    Yes = resultButton(this, row, t.yes, idYes, "Yes");
    Yes->setDefault(true);
    YesToAll = resultButton(this, row, t.yesToAll, idYesToAll, "YesToAll");
    No = resultButton(this, row, t.no, idNo, "No");
    Cancel = resultButton(this, row, t.cancel, idCancel, "Cancel");
    layout->addLayout(row);
}

// ---- Error -------------------------------------------------------------------------------

TErrorDialog::TErrorDialog(const QString &message, const QString &entryName, const QString &entryInfo,
                           QWidget *parent)
    : QDialog(parent)
{
    const DialogTexts &t = DialogTexts::current();
    setObjectName(QStringLiteral("ErrorDialog"));
    setWindowTitle(t.confirmation);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Here the icon spans the three rows of message, file name and file info.
    grid->addWidget(iconLabel(this), 0, 0, 3, 1);
    grid->addWidget(new QLabel(t.error + QStringLiteral(" :"), this), 0, 1, Qt::AlignTop);
    Message = new QLabel(message, this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setMinimumWidth(360);
    grid->addWidget(Message, 0, 2);
    grid->addWidget(new QLabel(t.file + QStringLiteral(" :"), this), 1, 1);
    EntryName = new QLabel(entryName, this);
    EntryName->setObjectName(QStringLiteral("EntryName"));
    grid->addWidget(EntryName, 1, 2);
    EntryInfo = new QLabel(entryInfo, this);
    EntryInfo->setObjectName(QStringLiteral("EntryInfo"));
    grid->addWidget(EntryInfo, 2, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(t.canContinue, this));
    auto *row = new QHBoxLayout;
    Yes = resultButton(this, row, t.yes, idYes, "Yes");
    Yes->setDefault(true);
    YesToAll = resultButton(this, row, t.yesToAll, idYesToAll, "YesToAll");
    row->addStretch();
    // No ends the dialog with idCancel, so the engine reads it as stopping.
    No = resultButton(this, row, t.no, idCancel, "No");
    layout->addLayout(row);
}

// ---- The interface -------------------------------------------------------------------------

QWidget *ArchiveDialogs::parent() const
{
    // The window the person works in (a restore dialog over the main window),
    // else the one given.
    return AskingWindow(m_parent);
}

// The sets are tried in this order and the first one wholly contained in the request wins.
// Example: mbYes|mbNo|mbOK fails Abort+Retry+Ignore and Yes+No+Cancel, then matches Yes+No, so
// mbYes|mbNo is returned and OK is dropped. A request that holds none of the sets, such as
// mbCancel alone, gets mbOK.
unsigned ArchiveDialogs::offeredButtons(unsigned requested)
{
    const auto has = [requested](unsigned set) { return (requested & set) == set; };
    for (unsigned set : {unsigned(mbAbort | mbRetry | mbIgnore), unsigned(mbYes | mbNo | mbCancel),
                         unsigned(mbYes | mbNo), unsigned(mbRetry | mbCancel), unsigned(mbOK | mbCancel)})
        if (has(set))
            return set;
    return mbOK;
}

QMessageBox *ArchiveDialogs::buildMessageBox(const QString &text, TMsgDlgType type, unsigned buttons,
                                             QWidget *parent)
{
    const DialogTexts &t = DialogTexts::current();
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("ArchiveMessage"));
    box->setText(text);
    // Every type other than warning, error and confirmation gets the information caption and icon.
    switch (type) {
    case TMsgDlgType::mtWarning:
        box->setWindowTitle(t.warning);
        box->setIcon(QMessageBox::Warning);
        break;
    case TMsgDlgType::mtError:
        box->setWindowTitle(t.error);
        box->setIcon(QMessageBox::Critical);
        break;
    case TMsgDlgType::mtConfirmation:
        box->setWindowTitle(t.confirmation);
        box->setIcon(QMessageBox::Question);
        break;
    default:
        box->setWindowTitle(t.information);
        box->setIcon(QMessageBox::Information);
        break;
    }
    struct Button {
        unsigned bit;
        QString text;
        QMessageBox::ButtonRole role;
        int result;
    };
    // Table order sets both the order in which buttons are added and which becomes default: the
    // first offered entry, so Yes for Yes+No+Cancel and Abort for Abort+Retry+Ignore.
    const Button all[] = {
        {mbAbort, QStringLiteral("&Interrompi"), QMessageBox::RejectRole, mrAbort},
        {mbRetry, QStringLiteral("&Riprova"), QMessageBox::AcceptRole, mrRetry},
        {mbIgnore, QStringLiteral("&Ignora"), QMessageBox::ActionRole, mrIgnore},
        {mbYes, t.yes, QMessageBox::YesRole, mrYes},
        {mbNo, t.no, QMessageBox::NoRole, mrNo},
        {mbOK, t.ok, QMessageBox::AcceptRole, mrOk},
        {mbCancel, t.cancel, QMessageBox::RejectRole, mrCancel},
    };
    const unsigned offered = offeredButtons(buttons);
    for (const Button &b : all) {
        if (!(offered & b.bit))
            continue;
        QPushButton *button = box->addButton(b.text, b.role);
        button->setProperty("modalResult", b.result);
        if (!box->defaultButton())
            box->setDefaultButton(button);
        // Escape goes to Cancel when offered, else to No, else to OK only when OK is the sole
        // button. For Abort+Retry+Ignore and Yes+No+Cancel this reads: none set explicitly by this
        // rule, and Cancel, respectively.
        if (b.bit == mbCancel || (b.bit == mbNo && !(offered & mbCancel)) ||
            (b.bit == mbOK && offered == mbOK))
            box->setEscapeButton(button);
    }
    return box;
}

// The window and its focused widget are noted before the box opens. If the box is deleted during
// exec, for example with its parent, the QPointer turns null, mrCancel is returned and the
// keyboard is not handed back.
int ArchiveDialogs::messageDlg(const QString &text, TMsgDlgType type, unsigned buttons)
{
    // The box goes with its window should that close while it is open.
    const KeyboardHolder asking(parent());
    QPointer<QMessageBox> box = buildMessageBox(text, type, buttons, parent());
    box->exec();
    if (!box)
        return mrCancel;
    QAbstractButton *clicked = box->clickedButton();
    // A box closed without any button being clicked yields mrCancel.
    const int result = clicked ? clicked->property("modalResult").toInt() : int(mrCancel);
    // The box was created with new under a parent, so it is deleted here before the keyboard goes
    // back to the asking window.
    delete box;
    asking.giveBack();
    return result;
}

void ArchiveDialogs::beep()
{
    QApplication::beep();
}

// value is changed only when the dialog is accepted; on cancel the caller's text is kept and false
// is returned.
bool ArchiveDialogs::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    TArchiveInputDialog dialog(caption, prompt, value, false, parent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.value();
    return true;
}

bool ArchiveDialogs::inputPassword(const QString &caption, const QString &prompt, QString &value)
{
    TArchiveInputDialog dialog(caption, prompt, value, true, parent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.value();
    return true;
}

// Returns the id passed to done() by the pressed button, or 0 when the window is closed without
// one.
int ArchiveDialogs::confirmOverwrite(const QString &destName, const QString &destInfo,
                                     const QString &entryName, const QString &entryInfo)
{
    TOverwriteDialog dialog(destName, destInfo, entryName, entryInfo, parent());
    return dialog.exec();
}

int ArchiveDialogs::confirmError(const QString &message, const QString &entryName, const QString &entryInfo)
{
    TErrorDialog dialog(message, entryName, entryInfo, parent());
    return dialog.exec();
}

// folder is the starting directory; an empty answer is taken as cancel and leaves it unchanged.
bool ArchiveDialogs::selectDirectory(const QString &prompt, QString &folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent(), prompt, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

// fileName is the starting path; an empty answer is taken as cancel and leaves it unchanged.
bool ArchiveDialogs::selectFile(const QString &prompt, QString &fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(parent(), prompt, fileName);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

} // namespace ui
