/*
 * Holds the shared message texts for one language. loadDefaults fills them from the catalog
 * through the key table, and setLanguage reloads them and then pushes button and caption texts
 * into the shared DialogTexts. text() finds a text by its key. format fills %s, %d and %.0n
 * placeholders, writing numbers in the locale of the text language.
 */
#include "archive/TMessages.h"

#include "archive/DialogTexts.h"
#include "archive/MessageCatalog.h"

#include <QLocale>

namespace archive {

namespace {

const MessageKey<BaseMessageTexts> kBaseKeys[] = {
    {"BadSignature", &BaseMessageTexts::BadSignature},
    {"FileNameNeeded", &BaseMessageTexts::FileNameNeeded},
    {"SystemMessage", &BaseMessageTexts::SystemMessage},
    {"AcceptArchiveFailed", &BaseMessageTexts::AcceptArchiveFailed},
    {"EnterCryptKey", &BaseMessageTexts::EnterCryptKey},
    {"EnterDecryptKey", &BaseMessageTexts::EnterDecryptKey},
    {"KeyTooShort", &BaseMessageTexts::KeyTooShort},
    {"ConfirmCryptKey", &BaseMessageTexts::ConfirmCryptKey},
    {"KeyNotConfirmed", &BaseMessageTexts::KeyNotConfirmed},
    {"ArchiveIsReadOnly", &BaseMessageTexts::ArchiveIsReadOnly},
    {"CanNotCreateArchive", &BaseMessageTexts::CanNotCreateArchive},
    {"CannotCreateDir", &BaseMessageTexts::CannotCreateDir},
    {"SelectADirectory", &BaseMessageTexts::SelectADirectory},
    {"Ok", &BaseMessageTexts::Ok},
    {"Cancel", &BaseMessageTexts::Cancel},
    {"Information", &BaseMessageTexts::Information},
    {"Warning", &BaseMessageTexts::Warning},
    {"Confirmation", &BaseMessageTexts::Confirmation},
    {"Error", &BaseMessageTexts::Error},
    {"CanNotBuildTempFileName", &BaseMessageTexts::CanNotBuildTempFileName},
    {"Yes", &BaseMessageTexts::Yes},
    {"YesToAll", &BaseMessageTexts::YesToAll},
    {"No", &BaseMessageTexts::No},
    {"AFile", &BaseMessageTexts::AFile},
    {"CanContinue", &BaseMessageTexts::CanContinue},
    {"UnknownVersion", &BaseMessageTexts::UnknownVersion},
    {"CannotCreateFile", &BaseMessageTexts::CannotCreateFile},
    {"CannotOpenFile", &BaseMessageTexts::CannotOpenFile},
    {"ArchiverBusy", &BaseMessageTexts::ArchiverBusy},
    {"CantUseSolidArchiveWithExternalStream", &BaseMessageTexts::CantUseSolidArchiveWithExternalStream},
    {"ArchiveDamaged", &BaseMessageTexts::ArchiveDamaged},
    {"CannotWriteFile", &BaseMessageTexts::CannotWriteFile},
    {"KeyNotUsable", &BaseMessageTexts::KeyNotUsable},
};

} // namespace

TMessages::TMessages()
{
    // Qualified because, during construction, the derived texts do not exist yet.
    TMessages::loadDefaults(TLanguage::lgAutomatic);
}

void TMessages::setLanguage(TLanguage language)
{
    // Reloads unless already loaded with the same value; lgAutomatic is compared as stored, not as
    // the language it resolves to.
    if (m_loaded && language == m_language)
        return;
    // loadDefaults is virtual, so derived texts reload as well; dialog texts are pushed only after
    // every text is in place.
    loadDefaults(language);
    updateDialogTexts();
}

TLanguage TMessages::systemLanguage()
{
    // The system's language, not the programs' default locale (which is Italian).
    switch (QLocale::system().language()) {
    case QLocale::Chinese: return TLanguage::lgChinese;
    case QLocale::Czech: return TLanguage::lgCzech;
    case QLocale::Danish: return TLanguage::lgDanish;
    case QLocale::German: return TLanguage::lgGerman;
    case QLocale::Spanish: return TLanguage::lgSpanish;
    case QLocale::French: return TLanguage::lgFrench;
    case QLocale::Italian: return TLanguage::lgItalian;
    case QLocale::Dutch: return TLanguage::lgDutch;
    case QLocale::Portuguese: return TLanguage::lgPortuguese;
    case QLocale::Russian: return TLanguage::lgRussian;
    // Any other system language falls back to English; lgChineseGB is never returned here, because
    // Chinese always maps to lgChinese.
    default: return TLanguage::lgEnglish;
    }
}

QLocale TMessages::textLocale() const
{
    switch (textLanguage()) {
    case TLanguage::lgFrench: return QLocale(QLocale::French, QLocale::France);
    // lgChinese uses the traditional script for Taiwan, while lgChineseGB uses the simplified
    // script for China.
    case TLanguage::lgChinese: return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    case TLanguage::lgChineseGB: return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case TLanguage::lgPortuguese: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    case TLanguage::lgGerman: return QLocale(QLocale::German, QLocale::Germany);
    case TLanguage::lgItalian: return QLocale(QLocale::Italian, QLocale::Italy);
    case TLanguage::lgRussian: return QLocale(QLocale::Russian, QLocale::Russia);
    case TLanguage::lgSpanish: return QLocale(QLocale::Spanish, QLocale::Spain);
    case TLanguage::lgDanish: return QLocale(QLocale::Danish, QLocale::Denmark);
    case TLanguage::lgDutch: return QLocale(QLocale::Dutch, QLocale::Netherlands);
    case TLanguage::lgCzech: return QLocale(QLocale::Czech, QLocale::CzechRepublic);
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

TLanguage TMessages::resolve(TLanguage language)
{
    // lgAutomatic is resolved at each call, so it follows the current system locale.
    return language == TLanguage::lgAutomatic ? systemLanguage() : language;
}

void TMessages::loadDefaults(TLanguage language)
{
    // Stores the language as given, lgAutomatic included.
    m_language = language;
    m_loaded = true;
    loadMessageTexts<BaseMessageTexts>(*this, textLanguage(), kBaseKeys);
}

QStringList TMessages::keys() const
{
    return boundMessageKeys(kBaseKeys);
}

QString TMessages::text(const QString &key) const
{
    return boundMessageText<BaseMessageTexts>(*this, key, kBaseKeys).value_or(QString());
}

void TMessages::updateDialogTexts() const
{
    DialogTexts &d = DialogTexts::current();
    d.ok = Ok;
    d.cancel = Cancel;
    d.information = Information;
    d.warning = Warning;
    d.confirmation = Confirmation;
    d.error = Error;
    d.yes = Yes;
    d.yesToAll = YesToAll;
    d.no = No;
    d.file = AFile;
    d.canContinue = CanContinue;
}

void TMessages::assign(const TMessages &source)
{
    // Copies only the shared text slice; derived texts are handled by the derived override.
    static_cast<BaseMessageTexts &>(*this) = static_cast<const BaseMessageTexts &>(source);
    m_language = source.m_language;
    m_loaded = true;
    // updateDialogTexts is virtual, so a derived source also pushes its own extra dialog texts.
    source.updateDialogTexts();
}

QString TMessages::format(const QString &pattern, const QVariantList &args) const
{
    const QLocale locale = textLocale();
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    // Missing arguments become an empty QVariant, so %s yields an empty string, %d yields 0 and
    // %.0n yields 0.
    auto take = [&]() { return next < args.size() ? args.at(next++) : QVariant(); };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A % that ends the pattern is copied literally, so "50%" stays "50%".
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern.at(i + 1) == u's') {
            out += take().toString();
            ++i;
        } else if (pattern.at(i + 1) == u'd') {
            // No locale grouping for %d: 1234567 becomes "1234567".
            out += QString::number(take().toLongLong());
            ++i;
        } else if (pattern.mid(i + 1, 3) == u".0n") {
            // Rounds to zero decimals and applies locale grouping, so 1234567.6 becomes
            // "1.234.568" in German and "1,234,568" in English.
            out += locale.toString(take().toDouble(), 'f', 0);
            // Skips the three characters ".0n" after the %.
            i += 3;
        } else if (pattern.at(i + 1) == u'%') {
            // A doubled %% writes a single % and uses no argument.
            out += u'%';
            ++i;
        } else {
            // For an unknown sequence only the % is copied here; the next character is copied on
            // the next pass, so "%x" stays "%x".
            out += c;
        }
    }
    return out;
}

} // namespace archive
