/*
 * Builds a per-day archive of the document tables. BackupDocumentsToday exports the tables listed
 * by tables() into a temporary file named fileName(), then appends that file to the day's archive
 * at archiveOf(folder(...)). Each time the archiver writes its header, onWriteUserData stamps it
 * with userData() for the current time. Only the archiving runs inside the progress window, which
 * opens through beginWork and closes through endWork. A failed or aborted run closes the archive,
 * deletes an archive it created, and passes the error on.
 */
#include "datafolders/TFBackupDoc.h"

#include "archive/FileSystem.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

namespace datafolders {

using namespace archive;

TFBackupDoc::TFBackupDoc(DataFolderHost &host, IArchiveDialogs *dialogs, QWidget *parent)
    : ArchiveProgressForm(QStringLiteral("Backup DOCUMENTI"), dialogs, parent), m_host(host)
{
    setObjectName(QStringLiteral("FBackupDoc"));
    // The engine's texts are the Italian ones whatever the system's language.
    Archiver1.setLanguage(TLanguage::lgItalian);
    // Each header write records the moment of that write, read from platform::clock rather than
    // the system time.
    Archiver1.onWriteUserData = [](TUserData &data) { data = userData(platform::clock().now()); };
    warn = [this](const QString &text) {
        if (m_host.ui)
            m_host.ui->showWarning(text);
    };
}

QStringList TFBackupDoc::tables()
{
    return {QStringLiteral("doct00.DBF"), QStringLiteral("docd00.DBF"), QStringLiteral("Tarvello.dbf")};
}

QString TFBackupDoc::folder(const QString &dataFolder)
{
    return core::JoinPath(dataFolder, QStringLiteral("BackupDoc"));
}

QString TFBackupDoc::archiveOf(const QString &dataFolder, const QDate &day)
{
    // The widths 4, 2 and 2 always give eight digits before ".mmm", so a day's name is fixed and
    // the names sort in day order.
    const QString name = core::PadZeroLeft(QString::number(day.year()), 4) +
                         core::PadZeroLeft(QString::number(day.month()), 2) +
                         core::PadZeroLeft(QString::number(day.day()), 2) + QStringLiteral(".mmm");
    return core::JoinPath(folder(dataFolder), name);
}

TUserData TFBackupDoc::userData(const QDateTime &when)
{
    TUserData data{};
    // Three empty short strings of 21 bytes, then "Tarvello".
    const QByteArray program("Tarvello");
    // Byte 63 is a length prefix and the text follows from byte 64, so the eight letters fill
    // bytes 64 to 71.
    data[63] = char(program.size());
    std::memcpy(data.data() + 64, program.constData(), size_t(program.size()));
    // The moment as FileSystem::toDateTime's double fills bytes 84 to 91.
    const double moment = FileSystem::toDateTime(when);
    std::memcpy(data.data() + 84, &moment, sizeof moment); // little-endian double
    // Two 32-bit little-endian integers follow at 92 and 96, ending at byte 99, well inside the
    // array.
    qToLittleEndian<qint32>(1, data.data() + 92);
    qToLittleEndian<qint32>(2000, data.data() + 96);
    return data;
}

void TFBackupDoc::BackupDocumentsToday(bool force)
{
    // Without a data folder or an open database nothing is done and nothing is reported.
    const QString dataFolder = m_host.dataFolder ? m_host.dataFolder() : QString();
    engine::Database *db = m_host.database ? m_host.database() : nullptr;
    if (dataFolder.isEmpty() || !db || !db->isOpen())
        return;
    const QString name = archiveOf(dataFolder, platform::clock().today());
    const bool existed = QFileInfo::exists(name);
    // Without force, an existing file means the day's backup is already done; with force the new
    // copy becomes a further entry in that file.
    if (!force && existed)
        return;
    // The BackupDoc folder must exist before the archiver creates the day's file in it.
    core::ForceFolders(folder(dataFolder));

    // The tables in one read of the database.
    QTemporaryDir work(FileSystem::tempFolder() + QStringLiteral("BackupDoc-XXXXXX"));
    // This throws before the progress window opens; the directory and the exported copy are
    // deleted when `work` leaves scope, after the archive is closed.
    if (!work.isValid())
        throw EArchiver(Archiver1.messages().CanNotBuildTempFileName);
    const QString copy = work.filePath(fileName());
    // The export runs before beginWork, so the window covers only the archiving.
    db->tables().exportTables(copy, tables());

    beginWork();
    // The guard calls endWork on every way out, exceptions included.
    struct End {
        TFBackupDoc &form;
        ~End() { form.endWork(); }
    } end{*this};
    bool complete = false;
    try {
        Archiver1.setFileName(name);
        Archiver1.open();
        // A day's archive grows by one entry per backup; an aborted one
        // leaves its partial entry beyond the end of the data.
        const int before = int(Archiver1.header().archiveFileCount);
        Archiver1.addFile(copy);
        // An addFile that returns without having added an entry (an abort) leaves the count
        // unchanged, so complete stays false.
        complete = int(Archiver1.header().archiveFileCount) > before;
    } catch (...) {
        Archiver1.close();
        if (!existed)
            QFile::remove(name);
        throw;
    }
    Archiver1.close();
    // An unchanged count is treated like an abort: the same cleanup, then EAbort.
    if (!complete) {
        if (!existed)
            QFile::remove(name);
        throw EAbort();
    }
}

} // namespace datafolders
