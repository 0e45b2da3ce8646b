#pragma once

#include <QString>

namespace archive {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box, as a set.
enum TMsgDlgBtn : unsigned {
    mbYes = 0x01, mbNo = 0x02, mbOK = 0x04, mbCancel = 0x08,
    mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40,
};

// Results, with the values of the Windows button codes.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
};

// Button ids of the overwrite and error dialogs.
enum TDialogButton : int {
    idClosed = 0, idCancel = 2, idYes = 6, idNo = 101, idYesToAll = 102,
};

// Every question the archive engine asks goes through this interface, so the
// engine runs headless: a program gives it its windows or the console, tests
// a scripted version.
class IArchiveDialogs {
public:
    virtual ~IArchiveDialogs() = default;

    // A message box; the caption and icon follow the type, the buttons are the
    // first set of the requested ones that a box offers (Abort+Retry+Ignore,
    // Yes+No+Cancel, Yes+No, Retry+Cancel, OK+Cancel, else OK alone).
    // Returns the TModalResult of the button pressed.
    virtual int messageDlg(const QString &text, TMsgDlgType type, unsigned buttons) = 0;
    // Text input; false when cancelled. The value goes in and comes out.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // The same with a hidden input.
    virtual bool inputPassword(const QString &caption, const QString &prompt, QString &value) = 0;
    // Replace an existing file? Lines are the shortened names and their size
    // and date. Returns idYes, idYesToAll, idNo, idCancel or idClosed.
    virtual int confirmOverwrite(const QString &destName, const QString &destInfo,
                                 const QString &entryName, const QString &entryInfo) = 0;
    // A file failed: go on? Returns idYes, idYesToAll, idCancel (No) or idClosed.
    virtual int confirmError(const QString &message, const QString &entryName,
                             const QString &entryInfo) = 0;
    // A folder picker (allowed to create the folder); false when cancelled.
    virtual bool selectDirectory(const QString &prompt, QString &folder) = 0;
    // A file picker for an existing file; false when cancelled.
    virtual bool selectFile(const QString &prompt, QString &fileName) = 0;
    // A short sound before a prompt asked again (a disk refused, say).
    virtual void beep() {}
};

// Dialogs that answer no question: every prompt is cancelled and every box
// closed with its safe button. The default of a component without dialogs.
class NoArchiveDialogs : public IArchiveDialogs {
public:
    int messageDlg(const QString &, TMsgDlgType, unsigned buttons) override
    {
        if (buttons & mbCancel)
            return mrCancel;
        if (buttons & mbNo)
            return mrNo;
        return mrOk;
    }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputPassword(const QString &, const QString &, QString &) override { return false; }
    int confirmOverwrite(const QString &, const QString &, const QString &, const QString &) override
    {
        return idCancel;
    }
    int confirmError(const QString &, const QString &, const QString &) override { return idCancel; }
    bool selectDirectory(const QString &, QString &) override { return false; }
    bool selectFile(const QString &, QString &) override { return false; }

    static NoArchiveDialogs &instance()
    {
        static NoArchiveDialogs dialogs;
        return dialogs;
    }
};

} // namespace archive
