#pragma once

#include "archive/ArchiveTypes.h"

#include <QString>
#include <QVariantList>

namespace archive {

// The texts of TMessages, one per key.
struct BaseMessageTexts {
    QString BadSignature, FileNameNeeded, SystemMessage, AcceptArchiveFailed, EnterCryptKey,
        EnterDecryptKey, KeyTooShort, ConfirmCryptKey, KeyNotConfirmed, ArchiveIsReadOnly,
        CanNotCreateArchive, CannotCreateDir, SelectADirectory, Ok, Cancel, Information, Warning,
        Confirmation, Error, CanNotBuildTempFileName, Yes, YesToAll, No, AFile, CanContinue,
        UnknownVersion, CannotCreateFile, CannotOpenFile, ArchiverBusy,
        CantUseSolidArchiveWithExternalStream,
        // Added by this port: damaged archives, write failures, unusable keys.
        ArchiveDamaged, CannotWriteFile, KeyNotUsable;
};

// The message and dialog texts of an archive component, in its language.
// English and Italian texts exist; the other languages show the English ones.
class TMessages : public BaseMessageTexts {
public:
    TMessages();
    virtual ~TMessages() = default;
    TMessages(const TMessages &) = default;
    TMessages &operator=(const TMessages &) = delete;

    TLanguage language() const { return m_language; }
    // Loads the language's texts and updates the dialog texts when it changes.
    void setLanguage(TLanguage language);

    virtual void loadDefaults(TLanguage language);
    virtual void updateDialogTexts() const;
    // Copies every text of the classes both objects share, then updates the
    // dialog texts from the source.
    virtual void assign(const TMessages &source);

    // The language whose texts lgAutomatic stands for on this system.
    static TLanguage resolve(TLanguage language);
    static TLanguage systemLanguage();

    // Fills a pattern of the class library's Format: %s text, %d integer,
    // %.0n number with thousands separators and no decimals, %% a percent sign.
    QString format(const QString &pattern, const QVariantList &args) const;

protected:
    bool italian() const { return resolve(m_language) == TLanguage::lgItalian; }

private:
    TLanguage m_language = TLanguage::lgAutomatic;
    bool m_loaded = false;
};

} // namespace archive
