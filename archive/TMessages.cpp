#include "archive/TMessages.h"

#include "archive/DialogTexts.h"

#include <QLocale>

namespace archive {

TMessages::TMessages()
{
    TMessages::loadDefaults(TLanguage::lgAutomatic);
}

void TMessages::setLanguage(TLanguage language)
{
    if (m_loaded && language == m_language)
        return;
    loadDefaults(language);
    updateDialogTexts();
}

TLanguage TMessages::systemLanguage()
{
    switch (QLocale().language()) {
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
    default: return TLanguage::lgEnglish;
    }
}

TLanguage TMessages::resolve(TLanguage language)
{
    return language == TLanguage::lgAutomatic ? systemLanguage() : language;
}

void TMessages::loadDefaults(TLanguage language)
{
    m_language = language;
    m_loaded = true;
    BaseMessageTexts &t = *this;
    if (italian()) {
        t.BadSignature = QStringLiteral("Bad signature: file \"%s\" non è un archivio valido");
        t.FileNameNeeded = QStringLiteral("\"Archiver\" deve avere la proprietà \"FileName\"");
        t.SystemMessage = QStringLiteral("Messaggio di sistema");
        t.AcceptArchiveFailed = QStringLiteral("Questo archivio non può essere usato");
        t.EnterCryptKey = QStringLiteral("Digitare la encrypt key:");
        t.EnterDecryptKey = QStringLiteral("Digitare la decrypt key:");
        t.KeyTooShort = QStringLiteral("La chiave è troppo corta. Deve contenere almeno %d caratteri");
        t.ConfirmCryptKey = QStringLiteral("Confermare la encrypt key:");
        t.KeyNotConfirmed = QStringLiteral("La chiave non può essere confermata. Ridigitarla.");
        t.ArchiveIsReadOnly = QStringLiteral("Archivio in sola lettura");
        t.CanNotCreateArchive = QStringLiteral("Questo componente non può creare un archivio");
        t.CannotCreateDir = QStringLiteral("Non si riesce a creare una directory");
        t.SelectADirectory = QStringLiteral("Selezionare una directory:");
        t.Ok = QStringLiteral("OK");
        t.Cancel = QStringLiteral("Annulla");
        t.Information = QStringLiteral("Informazione");
        t.Warning = QStringLiteral("Attenzione");
        t.Confirmation = QStringLiteral("Conferma");
        t.Error = QStringLiteral("Errore");
        t.CanNotBuildTempFileName = QStringLiteral("Non si riesce a creare un nome file temporaneo");
        t.Yes = QStringLiteral("&Si");
        t.YesToAll = QStringLiteral("Si a &Tutti");
        t.No = QStringLiteral("&No");
        t.AFile = QStringLiteral("File");
        t.CanContinue = QStringLiteral("Vuoi continuare ?");
        t.UnknownVersion = QStringLiteral("Versione sconosciuta");
        t.CannotCreateFile = QStringLiteral("Impossibile creare %s");
        t.CannotOpenFile = QStringLiteral("Impossibile aprire %s");
        t.ArchiverBusy = QStringLiteral("Il componente %s è occupato. Interrompere l'operazione in corso prima di riprovare");
        t.CantUseSolidArchiveWithExternalStream = QStringLiteral("Can't use a solid Archive with an external stream");
        t.ArchiveDamaged = QStringLiteral("L'archivio \"%s\" è danneggiato o incompleto");
        t.CannotWriteFile = QStringLiteral("Impossibile scrivere %s");
        t.KeyNotUsable = QStringLiteral("La chiave deve contenere da %d a %d caratteri, senza simboli speciali.");
    } else {
        t.BadSignature = QStringLiteral("Bad signature: file \"%s\" is not a valid archive");
        t.FileNameNeeded = QStringLiteral("\"Archiver\" needs property \"FileName\"");
        t.SystemMessage = QStringLiteral("System Message");
        t.AcceptArchiveFailed = QStringLiteral("This archive can not be used");
        t.EnterCryptKey = QStringLiteral("Enter the encrypt key:");
        t.EnterDecryptKey = QStringLiteral("Enter the decrypt key:");
        t.KeyTooShort = QStringLiteral("The key is too short. It must contain %d chars at least.");
        t.ConfirmCryptKey = QStringLiteral("Confirm the encrypt key:");
        t.KeyNotConfirmed = QStringLiteral("The key could not be confirmed. Enter it again.");
        t.ArchiveIsReadOnly = QStringLiteral("Archive is ReadOnly");
        t.CanNotCreateArchive = QStringLiteral("This component can not create an archive");
        t.CannotCreateDir = QStringLiteral("Can not create directory");
        t.SelectADirectory = QStringLiteral("Select a directory:");
        t.Ok = QStringLiteral("OK");
        t.Cancel = QStringLiteral("Cancel");
        t.Information = QStringLiteral("Information");
        t.Warning = QStringLiteral("Warning");
        t.Confirmation = QStringLiteral("Confirmation");
        t.Error = QStringLiteral("Error");
        t.CanNotBuildTempFileName = QStringLiteral("Can not build a temporary FileName");
        t.Yes = QStringLiteral("&Yes");
        t.YesToAll = QStringLiteral("Yes to &All");
        t.No = QStringLiteral("&No");
        t.AFile = QStringLiteral("File");
        t.CanContinue = QStringLiteral("Do you want to continue ?");
        t.UnknownVersion = QStringLiteral("Unknown version");
        t.CannotCreateFile = QStringLiteral("Can not create %s");
        t.CannotOpenFile = QStringLiteral("Can not open %s");
        t.ArchiverBusy = QStringLiteral("Component %s is busy. Abort current operation and try again");
        t.CantUseSolidArchiveWithExternalStream = QStringLiteral("Can't use a solid Archive with an external stream");
        t.ArchiveDamaged = QStringLiteral("The archive \"%s\" is damaged or incomplete");
        t.CannotWriteFile = QStringLiteral("Can not write %s");
        t.KeyNotUsable = QStringLiteral("The key must contain from %d to %d chars, without special symbols.");
    }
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
    static_cast<BaseMessageTexts &>(*this) = static_cast<const BaseMessageTexts &>(source);
    m_language = source.m_language;
    m_loaded = true;
    source.updateDialogTexts();
}

QString TMessages::format(const QString &pattern, const QVariantList &args) const
{
    const QLocale locale(italian() ? QLocale::Italian : QLocale::English);
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    auto take = [&]() { return next < args.size() ? args.at(next++) : QVariant(); };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern.at(i + 1) == u's') {
            out += take().toString();
            ++i;
        } else if (pattern.at(i + 1) == u'd') {
            out += QString::number(take().toLongLong());
            ++i;
        } else if (pattern.mid(i + 1, 3) == u".0n") {
            out += locale.toString(take().toDouble(), 'f', 0);
            i += 3;
        } else if (pattern.at(i + 1) == u'%') {
            out += u'%';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace archive
