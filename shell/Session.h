#pragma once

#include "core/PropertyList.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QSettings;

namespace platform {
class IniFile;
}

namespace ui {
struct MailSettings;
}

namespace shell {

// Raised when a settings file cannot be written (or, before a change, read).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Re-reads a settings file, changes it and saves it when anything changed;
// SettingsError when the file cannot be read or written.
void ChangeSettingsFile(const QString &path, const std::function<void(platform::IniFile &)> &change);

// What the start-up needs of the local Tarvello.ini before the session is read.
struct StartupFlags {
    bool forcedIndexRebuild = false; // [Tarvello] Attivo = "S"
    bool installed = false;          // [Tarvello] Installato = "S"
    QString dataNotifica;            // [Tarvello] DataNotifica, DDMMYYYY or empty
};

// An external module entered in [Moduli] of the program Tarvello.ini and installed.
struct ExternalModule {
    QString name;       // key in [Moduli], name of the module's own section
    QString caption;    // menu caption
    QString executable; // [<name>] Eseguibile
};

// A price-list index definition of [Listino] in the program Tarvello.ini.
struct ListinoIndexDefinition {
    QString alias;
    QString table; // without extension
    QString index;
    QString fields;
    bool expression = false; // "T"
    bool first = false;      // "T": drop the production index first
};

// The main window's placement.
struct WindowPlacement {
    enum State { Normal = 0, Minimized = 1, Maximized = 2 };
    QRect geometry;
    int state = Normal;
};

// The session of the main program: the settings of this workstation and the
// identity of the open document, held as named values in a TPropertyList that
// plug-ins reach by name. Each key has a typed getter and setter named after
// it. The store is seeded with every key's default when the session is
// created, so that no getter fails before the settings are read.
//
// Setters change only the session; the Write... routines put values back into
// the settings files, each file re-read and changed in place so that keys
// written by the other programs of the suite stay as they are. They throw
// SettingsError when a file cannot be written.
//
// At start-up: SetDirPrg, ReadExternalModules, SetDirPrgLoc,
// ReadStartupFlags, FirstRunSetup when not installed, the update reminder
// (ReminderDate, WriteReminderDate), Read, and in server mode the server's
// data folder into TarvelloDir (FallBackFromServer when it cannot be reached).
class Session {
public:
    Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The store itself (not a copy); plug-ins read and write it by name.
    core::TPropertyList &GetProperties() { return m_props; }

    // --- Files ----------------------------------------------------------------
    QString LocalSettingsFile() const;   // <DirPrgLoc>/Tarvello.ini
    QString ProgramSettingsFile() const; // <DirPrg>/Tarvello.ini
    QString DataBaseFile() const;        // <DirPrgLoc>/DataBase.ini

    // --- Reading ----------------------------------------------------------------
    // Installato, Attivo and DataNotifica of the local [Tarvello].
    StartupFlags ReadStartupFlags() const;
    // Reads every session value from the local Tarvello.ini with its default:
    // the document identity and view flags of [Tarvello], [Config], [Server],
    // [BDE] and [Mail]; TarvelloDir from [Tarvello] DirDBase (the server's
    // folder in server mode is the caller's to set afterwards); QuiraTmpDir
    // as <DirPrgLoc>/Tmp; the tree-order flag; Modificato false. A missing or
    // bad value gives the key's default; reading never fails.
    void Read();
    // The installed external modules of [Moduli], in file order.
    QList<ExternalModule> ReadExternalModules() const;
    // The price-list index definitions of [Listino] (lines with a value), in file order.
    QList<ListinoIndexDefinition> ReadListinoIndexDefinitions() const;
    // The main window's placement kept in [FormMain]; none when missing or bad.
    std::optional<WindowPlacement> ReadPlacement() const;
    // [Tarvello] DirDBase of the local Tarvello.ini read afresh, default <DirPrg>/Doc.
    QString LocalDataFolder() const;

    // The working year: program [Tarvello] Anno, or this year (4 digits) when
    // it is missing or no year.
    QString GetWorkingYear() const;
    // The display name of a data-folder entry: [DataBase] <key> of
    // DataBase.ini, the key itself when missing.
    QString GetDatabaseCaption(const QString &key) const;
    // The text of the status bar's data panel.
    QString DataLocationText();
    // PortNumber as a port number (1 to 65535), 0 when it is none.
    int ServerPort();

    // The next update-reminder date of a DataNotifica text (DDMMYYYY): today
    // + 14 days when blank or no date; a part that is no number counts as
    // day 1, month 1, year 2002.
    static QDate ReminderDate(const QString &dataNotifica, const QDate &today);

    // --- Writing ----------------------------------------------------------------
    // What the shutdown writes into the local [Tarvello]: the document
    // identity, the view flags (only when cSaveTarvello), Modificato "N",
    // Attivo "N" and the version.
    void WriteAtClose();
    // The main window's placement into [FormMain] (at every close).
    void WritePlacement(const WindowPlacement &placement);
    // The registry values of the shutdown (Software\vardo\Tarvello): the
    // placement under Desktop, the program folder and version under Programma.
    void SaveDesktop(const WindowPlacement &placement) const;
    void SaveDesktop(const WindowPlacement &placement, QSettings &registry) const;
    // Every option of the settings dialog into [Config], [BDE], [Server],
    // [Mail] and [Tarvello] MaxRiga. The mail password is stored sealed
    // with a key of this workstation, never in clear.
    void WriteConfiguration();
    // The data-folder selection: [Tarvello] DirDBase and CurrentDB.
    void WriteDataFolder();
    // The euro date dialog: [Tarvello] DataEuro.
    void WriteDataEuro();
    // The euro date as the settings file holds it; empty when the file has
    // none (the session then goes by its default).
    QString StoredDataEuro() const;
    // The year dialog: program [Tarvello] Anno.
    void WriteWorkingYear(const QString &year);
    // [Tarvello] DataNotifica as DDMMYYYY.
    void WriteReminderDate(const QDate &date);
    // A server that cannot be reached: server mode off in the session and in
    // the file ([Server] Attivo "N"); gives the local data folder.
    QString FallBackFromServer();

    // --- Forced structure check -----------------------------------------------
    // <data folder>/<VersioneTarvello with "." as "_">.txt
    QString StructureMarkerFile(const QString &dataFolder);
    // Deletes the marker so that the next start runs the full structure
    // upgrade; false (and nothing done) when there is no marker. On true the
    // caller warns "Il programma verrà chiuso. Riavviare manualmente." and
    // closes the main window.
    bool ForceStructureCheck(const QString &dataFolder);

    // --- Session keys -----------------------------------------------------------
    QString TipoDoc();
    void SetTipoDoc(const QString &value);
    QString ControPartita();
    void SetControPartita(const QString &value);
    QString TarvelloDir();
    void SetTarvelloDir(const QString &value);
    QString CurrentDB();
    void SetCurrentDB(const QString &value);
    QString DirPrg();
    void SetDirPrg(const QString &value);
    QString DirPrgLoc();
    void SetDirPrgLoc(const QString &value);
    QString CliDoc();
    void SetCliDoc(const QString &value);
    QString DescDoc();
    void SetDescDoc(const QString &value);
    QString AnnoDoc();
    void SetAnnoDoc(const QString &value);
    QString NrDoc();
    void SetNrDoc(const QString &value);
    QString DataEuro();
    void SetDataEuro(const QString &value);
    QString QuiraTmpDir();
    void SetQuiraTmpDir(const QString &value);
    QString ServerName();
    void SetServerName(const QString &value);
    QString PortNumber();
    void SetPortNumber(const QString &value);
    QString Utente();
    void SetUtente(const QString &value);
    QString PassWord();
    void SetPassWord(const QString &value);
    QString NomeFile();
    void SetNomeFile(const QString &value);
    bool DueDecimali();
    void SetDueDecimali(bool value);
    bool Precisione();
    void SetPrecisione(bool value);
    bool ScorporoIVA();
    void SetScorporoIVA(bool value);
    bool Modificato();
    void SetModificato(bool value);
    bool Promozioni();
    void SetPromozioni(bool value);
    bool Calcolato();
    void SetCalcolato(bool value);
    bool cAlertSottoScorta();
    void SetcAlertSottoScorta(bool value);
    bool cCantieriInterno();
    void SetcCantieriInterno(bool value);
    bool cAssArt();
    void SetcAssArt(bool value);
    bool cSaveArt();
    void SetcSaveArt(bool value);
    bool ScontiBase();
    void SetScontiBase(bool value);
    bool ScontiExtra();
    void SetScontiExtra(bool value);
    bool RicarichiExtra();
    void SetRicarichiExtra(bool value);
    bool cSaveTarvello();
    void SetcSaveTarvello(bool value);
    bool cUltimoDocumento();
    void SetcUltimoDocumento(bool value);
    bool cCreateArt();
    void SetcCreateArt(bool value);
    bool cNoWarningMagazzino();
    void SetcNoWarningMagazzino(bool value);
    bool cAlertPrezzoSup();
    void SetcAlertPrezzoSup(bool value);
    bool IfServer();
    void SetIfServer(bool value);
    bool Compress();
    void SetCompress(bool value);
    bool cViewAssistant();
    void SetcViewAssistant(bool value);
    bool cLookOffice2000();
    void SetcLookOffice2000(bool value);
    bool cDbiUseIdleTime();
    void SetcDbiUseIdleTime(bool value);
    bool cConvertInUnc();
    void SetcConvertInUnc(bool value);
    // Never set by the main program: reading it before a plug-in has set it
    // raises core::VariantConversionError.
    quint8 LevelPassWord();
    void SetLevelPassWord(quint8 value);
    double TotIpo();
    void SetTotIpo(double value);
    int NrInt();
    void SetNrInt(int value);
    // 0 whenever the stored value is no number.
    int CFDoc();
    void SetCFDoc(int value);
    int MaxRiga();
    void SetMaxRiga(int value);
    QString cIvaDefault();
    void SetcIvaDefault(const QString &value);
    bool cCalcRAEE();
    void SetcCalcRAEE(bool value);
    bool cBloccoDoc();
    void SetcBloccoDoc(bool value);
    bool cVisualizzaCodiceFornitore();
    void SetcVisualizzaCodiceFornitore(bool value);
    bool cEsportaPDF();
    void SetcEsportaPDF(bool value);
    QString ServerSMTP();
    void SetServerSMTP(const QString &value);
    QString PortaSMTP();
    void SetPortaSMTP(const QString &value);
    QString UserMail();
    void SetUserMail(const QString &value);
    QString PassWordMail();
    void SetPassWordMail(const QString &value);
    QString EMailMittente();
    void SetEMailMittente(const QString &value);
    QString DittaMittente();
    // The [Mail] server and sender as the mail layer takes them.
    ui::MailSettings MailSettings();
    void SetDittaMittente(const QString &value);
    QString VersioneTarvello();
    void SetVersioneTarvello(const QString &value);
    QString ListinoVenditaMagazzino();
    void SetListinoVenditaMagazzino(const QString &value);

    // The executable of an external module's menu item, under "Modulo_" + the
    // item's component name.
    QString ModuleExecutable(const QString &componentName);
    void SetModuleExecutable(const QString &componentName, const QString &executable);

    // The tree-order flag (article tree ordered by description), kept beside
    // the store and saved with the view flags as [Tarvello] OrdineXDesc.
    bool OrdineXDesc() const { return m_ordineXDesc; }
    void SetOrdineXDesc(bool value) { m_ordineXDesc = value; }

private:
    // The text of a key without adding it to the store.
    QString stored(const char *key) const;
    QString text(const char *key);
    bool boolean(const char *key);
    void seedDefaults();
    QString sealPassword(const QString &password);
    QString openPassword(const QString &value) const;

    core::TPropertyList m_props;
    bool m_ordineXDesc = true;
};

} // namespace shell
