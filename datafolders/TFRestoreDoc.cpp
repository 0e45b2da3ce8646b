/*
 * Lists the daily document archives kept in the data folder's document backup folder, and restores
 * or deletes the selected one. A restore unpacks the archive with Archiver1 into a temporary
 * folder and checks that it holds the program's document copy. It then warns about documents the
 * restore would remove while due dates or registrations still refer to them, and imports the
 * copy's tables over the live ones with the tables closed. After the import, the internal counter
 * and the numbering series are raised past every number the restored data uses. The host supplies
 * the data folder, the database, the table open and close hooks and the user interaction, and a
 * missing hook is skipped.
 */
#include "datafolders/TFRestoreDoc.h"

#include "archive/FileSystem.h"
#include "core/DocumentHold.h"
#include "core/Util.h"
#include "datafolders/TFBackupDoc.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/TableStore.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace datafolders {

using namespace archive;

TFRestoreDoc::TFRestoreDoc(DataFolderHost &host, IArchiveDialogs *dialogs, QWidget *parent)
    : QDialog(parent), Archiver1(dialogs), m_host(host)
{
    setObjectName(QStringLiteral("FRestoreDoc"));
    setWindowTitle(QStringLiteral("Restore DOCUMENTI"));
    auto *layout = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Backup disponibili")});
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 200);
    ListView1->setMinimumWidth(330);
    layout->addWidget(ListView1);
    auto *row = new QHBoxLayout;
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Cancella"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addStretch();
    row->addWidget(BitBtn3);
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRestoreDoc::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFRestoreDoc::BitBtn3Click);

    Archiver1.setBlockSize(65536);
    Archiver1.setErrorAction(TErrorAction::eaAsk);
    // The engine's texts are the Italian ones whatever the system's language.
    Archiver1.setLanguage(TLanguage::lgItalian);
    Archiver1.setOptions(TOptions{oStoreEmptyFolders, oCompress, oEraseNewDisk, oConfirmFileDeletion,
                                  oEnumerateAfterOpen, oRecurseFolders, oRestorePath, oSecureAccess,
                                  oMaintainFileDirectory});
    // The archive is unpacked into a folder of its own, where a later copy of
    // the day replaces an earlier one: the last backup made counts.
    Archiver1.setRestoreAction(TRestoreAction::raOverwrite);
    Archiver1.setCompressionLevel(TCompressionLevel::clMaximum);
    // Every archive header is accepted, so no archive is refused when it is opened.
    Archiver1.onAcceptArchive = [](const TArchiveHeader &, bool &accept) { accept = true; };
    // User data is stamped the way TFBackupDoc stamps it, taken at the current time.
    Archiver1.onWriteUserData = [](TUserData &data) { data = TFBackupDoc::userData(QDateTime::currentDateTime()); };
}

QString TFRestoreDoc::describe(const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    // The date is read from fixed positions of the name without its extension, so "12345678.mmm"
    // becomes "Backup in data 78-56-1234", and a shorter name gives empty parts.
    return QStringLiteral("Backup in data ") + base.mid(6, 2) + u'-' + base.mid(4, 2) + u'-' + base.left(4);
}

void TFRestoreDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs on every show, so the list is read again each time the dialog opens.
    FormShow();
}

void TFRestoreDoc::FormShow()
{
    // The list is cleared first so that a new show does not add the archives twice; with no data
    // folder it stays empty.
    ListView1->clear();
    const QString dataFolder = m_host.dataFolder ? m_host.dataFolder() : QString();
    if (dataFolder.isEmpty())
        return;
    QDir folder(TFBackupDoc::folder(dataFolder));
    // Hidden and system files are listed too, in name order.
    const QStringList names = folder.entryList({QStringLiteral("*.mmm")}, QDir::Files | QDir::Hidden | QDir::System,
                                               QDir::Name);
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(ListView1, {name, describe(name)});
        Q_UNUSED(item)
    }
    // Sorting on the file column keeps the names, and so their dates, in ascending order.
    ListView1->sortItems(0, Qt::AscendingOrder);
}

QString TFRestoreDoc::selectedFile() const
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // The result is empty when nothing is selected, and callers take that as no archive chosen.
    return item ? item->text(0) : QString();
}

bool TFRestoreDoc::restoreSelected()
{
    const QString dataFolder = m_host.dataFolder ? m_host.dataFolder() : QString();
    engine::Database *db = m_host.database ? m_host.database() : nullptr;
    const QString name = selectedFile();
    // No selection is not an error: the caller gets false and nothing changes.
    if (name.isEmpty())
        return false;
    if (!db || !db->isOpen())
        throw EArchiver(QStringLiteral("Nessun archivio aperto: impossibile ripristinare i documenti."));
    // The documents another workstation has open, and its stock and due
    // dates, would be replaced under it: as for "Archivi vuoti", no other
    // program may have the folder open.
    if (db->folderUsedByOthers())
        throw EArchiver(QStringLiteral("La cartella dati %1 è aperta da un'altra postazione o da un altro programma: "
                                       "chiuderli e riprovare. I documenti non sono stati ripristinati.")
                            .arg(QDir::toNativeSeparators(dataFolder)));
    const QString archiveName = core::JoinPath(TFBackupDoc::folder(dataFolder), name);
    // The staging folder is made under the archive engine's temp folder with a unique suffix. It
    // is removed with its contents when this method returns, whether it succeeds or throws.
    QTemporaryDir staging(FileSystem::tempFolder() + QStringLiteral("RestoreDoc-XXXXXX"));
    if (!staging.isValid())
        throw EArchiver(Archiver1.messages().CanNotBuildTempFileName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the normal cursor on every way out of the method, including each throw below.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    try {
        Archiver1.setFileName(archiveName);
        Archiver1.setExtractPath(staging.path());
        Archiver1.open();
        Archiver1.extractFiles();
    } catch (...) {
        // The archive is closed before the error is passed on, so the file is released even when
        // unpacking fails.
        Archiver1.close();
        throw;
    }
    Archiver1.close();
    const QString copy = staging.filePath(TFBackupDoc::fileName());
    // An archive that unpacked but lacks TFBackupDoc's file is refused before anything in the data
    // folder is touched.
    if (!QFileInfo::exists(copy))
        throw EArchiver(QStringLiteral("L'archivio %1 non contiene documenti di questo programma.").arg(name));
    // The documents the restore removes that due dates, registrations or
    // batches hold are named first; the person may stop.
    const QStringList held = heldDocumentsRemoved(*db, copy);
    // Without a user interaction the question is skipped and the restore goes ahead.
    if (!held.isEmpty() && m_host.ui
        && !m_host.ui->askYesNo(QStringLiteral("Il ripristino rimuove documenti usati da scadenze, registrazioni o "
                                               "distinte, che resteranno senza il loro documento:\n%1\n"
                                               "Vuoi ripristinare comunque?")
                                    .arg(held.join(QLatin1Char('\n')))))
        throw EAbort();
    // Headers, lines and counters change together or not at all.
    try {
        // The tables are closed before the import replaces them, and they are reopened on both
        // paths below.
        if (m_host.closeTables)
            m_host.closeTables();
        db->tables().importTables(copy, TFBackupDoc::tables());
        // This must follow the import, so that the numbers it reads are the restored ones.
        keepCountersAboveNumbersInUse(*db);
        // The stock is what the restored documents move.
        if (m_host.countStock)
            m_host.countStock();
    } catch (...) {
        // On any failure the tables are opened again before the error goes on, so the program is
        // not left with them closed.
        if (m_host.openTables)
            m_host.openTables();
        throw;
    }
    if (m_host.openTables)
        m_host.openTables();
    // The held list is shown again after success, so the user knows which due dates or
    // registrations lost their document.
    if (!held.isEmpty() && m_host.ui)
        m_host.ui->showMessage(QStringLiteral("Documenti ripristinati. Restano senza il loro documento:\n%1")
                                   .arg(held.join(QLatin1Char('\n'))));
    return true;
}

QStringList TFRestoreDoc::heldDocumentsRemoved(engine::Database &db, const QString &copy)
{
    const engine::TableDef &headers = db.table(QStringLiteral("doct00.DBF"));
    // The copy is attached as RESTORECOPY so that one query can compare the live headers with the
    // copy's.
    db.exec(QStringLiteral("ATTACH DATABASE ?1 AS RESTORECOPY"), {copy});
    struct Detach {
        engine::Database &db;
        // The detach runs on every exit; an error from it is dropped, because throwing here while
        // another exception unwinds would end the program.
        ~Detach()
        {
            try {
                db.exec(QStringLiteral("DETACH DATABASE RESTORECOPY"));
            } catch (const engine::EngineError &) {
            }
        }
    } detach{db};
    // A header the copy lacks (by internal number, type, number and year) is removed.
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT * FROM %1 h WHERE NOT EXISTS (SELECT 1 FROM RESTORECOPY.%2 c WHERE c.NUMERO = h.NUMERO "
                       "AND c.TIPODOC IS h.TIPODOC AND c.NUMDOC IS h.NUMDOC AND c.ANNO IS h.ANNO) ORDER BY h.NUMERO")
            .arg(db.qualifiedName(headers), engine::Database::quoteId(headers.sqlName)));
    // IS treats two NULL type, number or year fields as equal. The removed headers are read in
    // full, with upper-cased column names, so the field lookup below finds them whatever case the
    // engine returns.
    QList<QVariantMap> removed;
    while (st.next()) {
        QVariantMap row;
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i).toUpper(), st.value(i));
        removed << row;
    }
    QStringList held;
    for (const QVariantMap &row : removed) {
        // Adapts a row to core::HeaderValues: field names are upper-cased to match the stored
        // keys, and an absent field gives an empty QVariant.
        const core::HeaderValues values = [&row](const char *field) {
            return row.value(QString::fromLatin1(field).toUpper());
        };
        // A read-only hold is not reported; every other kind is.
        if (const core::DocumentHold hold = core::FindDocumentHold(db, values, true);
            hold && hold.kind != core::DocumentHold::Kind::ReadOnly)
        {
            // The document's name uses the type's description from DOC00.DBF, trimmed.
            const QString document = core::DocumentName(
                values, db.scalar(QStringLiteral("SELECT DESCRIZION FROM %1 WHERE DOC IS ?1")
                                      .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))),
                                  {row.value(QStringLiteral("TIPODOC"))})
                            .toString()
                            .trimmed());
            // A due-date hold names the due-date key; any other kind names the registration number
            // and its year.
            held << (hold.kind == core::DocumentHold::Kind::DueDate
                         ? QStringLiteral("%1 (scadenza %2)").arg(document, hold.dueDateKey)
                         : QStringLiteral("%1 (registrazione N. %2/%3)")
                               .arg(document)
                               .arg(hold.registration)
                               .arg(hold.registrationYear));
        }
    }
    return held;
}

void TFRestoreDoc::keepCountersAboveNumbersInUse(engine::Database &db)
{
    // The next internal number is past every one the documents and the due
    // dates left by the restore carry.
    const QString headers = db.qualifiedName(db.table(QStringLiteral("doct00.DBF")));
    const QString dues = db.qualifiedName(db.table(QStringLiteral("SCADENZE.DB")));
    // The due-date NUMERO is compared as an integer. With a header maximum of 120 and a due-date
    // maximum of 130, used is 130; empty tables give 0.
    const qint64 used = std::max(db.scalar(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM %1").arg(headers)).toLongLong(),
                                 db.scalar(QStringLiteral("SELECT COALESCE(MAX(CAST(NUMERO AS INTEGER)), 0) FROM %1").arg(dues))
                                     .toLongLong());
    // The counter row is set to used + 1 only when it is at or below used, with NULL counting as
    // 0, so it is never lowered: with used 130, a counter of 125 becomes 131 and one of 200 stays.
    db.exec(QStringLiteral("UPDATE %1 SET NUM = ?1 WHERE UPPER(\"TABLE\") = 'DOCT00.DBF' AND UPPER(FIELD) = 'NUMERO' "
                           "AND COALESCE(NUM, 0) <= ?2")
                .arg(db.qualifiedName(db.table(QStringLiteral("Tarvello.dbf")))),
            {used + 1, used});
    keepSeriesAboveNumbersInUse(db);
}

void TFRestoreDoc::keepSeriesAboveNumbersInUse(engine::Database &db)
{
    // The series are not in the copy: one that went below a number the
    // restored documents carry (lowered since the copy was made) is raised
    // to it, so that its next number is free. A series is the year and the
    // type's series code, as the numbering reads it; a number counts in the
    // series of its own suffix ("5/A" in the series whose suffix is "A").
    std::map<QString, std::map<QString, qint64>> highest; // series -> suffix -> number
    // Each header is joined with its type to get the series code; a header whose type is missing
    // from DOC00.DBF is not counted.
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT h.ANNO, t.CODNUM, h.NUMDOC FROM %1 h JOIN %2 t ON t.DOC = h.TIPODOC")
            .arg(db.qualifiedName(db.table(QStringLiteral("doct00.DBF"))),
                 db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    while (st.next()) {
        const QString number = st.textValue(2).trimmed();
        const qsizetype slash = number.indexOf(QLatin1Char('/'));
        bool ok = false;
        // The number is the part before the first slash: "5/a" gives 5 with suffix "A", and "12"
        // gives 12 with an empty suffix. Text that is not a whole number, or is zero or less, is
        // skipped.
        const qint64 n = (slash < 0 ? number : number.left(slash)).trimmed().toLongLong(&ok);
        if (!ok || n <= 0)
            continue;
        const QString suffix = slash < 0 ? QString() : number.mid(slash + 1).trimmed().toUpper();
        // The key is the trimmed year followed by the two characters of the type's CODNUM starting
        // at the fifth; each suffix keeps the highest number seen in it.
        qint64 &top = highest[st.textValue(0).trimmed() + st.textValue(1).mid(4, 2)][suffix];
        top = std::max(top, n);
    }
    const engine::TableDef &series = db.table(QStringLiteral("Num00.dbf"));
    for (const auto &[key, bySuffix] : highest) {
        // Only the first row for the key, by rowid, is read, and its suffix chooses which of the
        // series' maxima is compared.
        engine::Statement row = db.prepare(
            QStringLiteral("SELECT rowid, NUM, SUFFISSO FROM %1 WHERE CODNUM IS ?1 ORDER BY rowid LIMIT 1")
                .arg(db.qualifiedName(series)));
        row.bind(1, key);
        const bool found = row.next();
        const qint64 rowid = found ? row.intValue(0) : 0;
        const qint64 num = found ? row.intValue(1) : 0;
        const QString suffix = found ? row.textValue(2).trimmed().toUpper() : QString();
        // A series with no row has an empty suffix and a number of 0, so it is created only when
        // unsuffixed numbers exist. A row whose suffix has no restored numbers, or whose number is
        // already at or above the maximum, is left alone.
        const auto it = bySuffix.find(suffix);
        if (it == bySuffix.end() || it->second <= num)
            continue;
        // Only CODNUM and NUM are written: an existing row is updated in place by rowid, and a
        // missing one is inserted.
        engine::RowWriter w(db, series, {QStringLiteral("CODNUM"), QStringLiteral("NUM")});
        w.set(0, key);
        w.set(1, it->second);
        if (found)
            w.update(rowid);
        else
            w.insert();
    }
}

void TFRestoreDoc::BitBtn1Click()
{
    // Nothing happens without a user interaction, since both the selection warning and the
    // confirmation need it.
    if (!m_host.ui)
        return;
    if (selectedFile().isEmpty()) {
        m_host.ui->showWarning(QStringLiteral("Selezionare nell'elenco il BACKUP da ripristinare."));
        return;
    }
    if (!m_host.ui->askYesNo(QStringLiteral("Vuoi veramente ripristinare il BACKUP selezionato?")))
        return;
    bool restored = false;
    try {
        // EAbort, the archive engine's Exception and engine errors become messages, and restored
        // stays false on each; any other exception goes on to the caller.
        restored = restoreSelected();
    } catch (const EAbort &) {
        // Stopped at an error question: the archive was being read into a
        // folder of its own, so the documents are as they were.
        m_host.ui->showMessage(QStringLiteral("Ripristino interrotto: i documenti non sono stati modificati."));
    } catch (const Exception &e) {
        m_host.ui->showWarning(e.message());
    } catch (const engine::EngineError &e) {
        m_host.ui->showWarning(QString::fromUtf8(e.what()));
    }
    if (!restored)
        return;
    // The dialog closes only after a restore that finished.
    accept();
    // Work goes on from a document of the restored state.
    if (m_host.showWelcome)
        m_host.showWelcome();
}

void TFRestoreDoc::BitBtn3Click()
{
    const QString name = selectedFile();
    if (!m_host.ui)
        return;
    if (name.isEmpty()) {
        m_host.ui->showWarning(QStringLiteral("Selezionare nell'elenco il BACKUP da cancellare."));
        return;
    }
    if (!m_host.ui->askYesNo(QStringLiteral("Vuoi veramente cancellare il BACKUP selezionato?")))
        return;
    const QString dataFolder = m_host.dataFolder ? m_host.dataFolder() : QString();
    // The archive file is removed first, and the list line only once the file is gone, so a failed
    // delete leaves the list as it was.
    if (!QFile::remove(core::JoinPath(TFBackupDoc::folder(dataFolder), name))) {
        m_host.ui->showWarning(QStringLiteral("Impossibile cancellare il BACKUP selezionato."));
        return;
    }
    // Deleting the item takes it out of the tree; the rest of the list is not read again.
    delete ListView1->currentItem();
}

} // namespace datafolders
