#pragma once

#include "archive/ArchiveTypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>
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
// Every language has its texts (archive/messages/); lgAutomatic takes the
// user's language, English when the suite has no texts for it.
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

    // Every key of the class with its text, for whoever lists them.
    virtual QStringList keys() const;
    // The text of a key; a null text for a key the class does not have.
    virtual QString text(const QString &key) const;

    // Fills a pattern of the class library's Format: %s text, %d integer,
    // %.0n number with thousands separators and no decimals, %% a percent sign.
    QString format(const QString &pattern, const QVariantList &args) const;

protected:
    // The language whose texts are loaded (lgAutomatic resolved).
    TLanguage textLanguage() const { return resolve(m_language); }
    // The locale that writes the language's numbers.
    QLocale textLocale() const;

private:
    TLanguage m_language = TLanguage::lgAutomatic;
    bool m_loaded = false;
};

} // namespace archive
