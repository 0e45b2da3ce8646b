/*
 * Holds the state the reader and the writer share: the archive file, its header and entry records,
 * the encryption key, and the progress and timing of an operation. doOpen either creates a new
 * archive or opens an existing one behind any self-extractor stub, and checks its header. doClose
 * runs the close hooks, and in all cases drops the stream, clears the key and marks the archive
 * closed. Operations nest through OperationScope with startOperation and finishOperation, and only
 * the outermost level resets counters and fires the start and finish callbacks. Every question
 * goes to m_dialogs, which is never null.
 */
#include "archive/TArchiverRoot.h"

#include "archive/SfxStub.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "archive/AnsiCodec.h"
#include "archive/Extended80.h"
#include "archive/FileSystem.h"
#include "archive/TBlowFish.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace archive {


// The previous kind is restored at the end only for a nested scope. The outermost scope leaves the
// kind to finishOperation, which sets it to Idle.
TArchiverRoot::OperationScope::OperationScope(TArchiverRoot &root, OperationKind kind)
    : m_root(root), m_previous(root.m_operation), m_nested(root.m_nesting > 0)
{
    root.m_operation = kind;
    root.startOperation();
}

TArchiverRoot::OperationScope::~OperationScope()
{
    m_root.finishOperation();
    if (m_nested)
        m_root.m_operation = m_previous;
}

// A null dialogs pointer is replaced by the shared NoArchiveDialogs, so m_dialogs is never null
// and unattended use cancels every prompt.
TArchiverRoot::TArchiverRoot(IArchiveDialogs *dialogs)
    : m_dialogs(dialogs ? dialogs : &NoArchiveDialogs::instance()),
      m_messages(std::make_unique<TMessages>())
{
    m_messages->updateDialogTexts();
}

TArchiverRoot::~TArchiverRoot()
{
    closeOnDestroy();
}

// Destruction is marked first so that doAfterClose and clearFileList skip their user callbacks. If
// closing throws, the stream is still dropped and the archive marked closed, and nothing
// propagates out.
void TArchiverRoot::closeOnDestroy()
{
    m_destroying = true;
    try {
        doClose();
    } catch (...) {
        closeArchiveStream();
        m_opened = false;
    }
}

void TArchiverRoot::setDialogs(IArchiveDialogs *dialogs)
{
    m_dialogs = dialogs ? dialogs : &NoArchiveDialogs::instance();
}

void TArchiverRoot::setBlockSize(int size)
{
    // Sizes outside 1024 to kMaxBlockSize are ignored, and the previous size stays.
    if (size >= 1024 && size <= kMaxBlockSize)
        m_blockSize = size;
}

void TArchiverRoot::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    // close() does nothing while busy; in that case the name is left unchanged rather than
    // renaming a working archive.
    close();
    if (isBusy())
        return;
    setFileNameRaw(name);
}

// Sets the name without closing, keeping the parsed parts in step with it; segment switches and
// temporary archives use this.
void TArchiverRoot::setFileNameRaw(const QString &name)
{
    m_fileName = name;
    m_nameParts = ArchivePath::parse(name);
}

QString TArchiverRoot::segmentFileName(int segment) const
{
    return ArchivePath::segmentFileName(m_nameParts, segment);
}

// Moves a path from the current removable drive to another mount point. With m_drive /media/a and
// drive /media/b, /media/a/x/arc.dat becomes /media/b/x/arc.dat. A path outside m_drive, or an
// empty drive, comes back unchanged.
QString TArchiverRoot::onDrive(const QString &path, const QString &drive) const
{
    if (m_drive.isEmpty() || drive.isEmpty())
        return path;
    const QString from = QDir::cleanPath(m_drive);
    QString abs = QFileInfo(QString(path).replace(u'\\', u'/')).absoluteFilePath();
    const bool folder = path.endsWith(u'/') || path.endsWith(u'\\');
    abs = QDir::cleanPath(abs);
    // Appending the separator keeps /media/ab from matching /media/a.
    if (abs != from && !abs.startsWith(from + u'/'))
        return path;
    QString moved = QDir::cleanPath(drive) + abs.mid(from.size());
    if (folder)
        moved = ArchivePath::includeTrailingSeparator(moved);
    return moved;
}

// Picks the drive after a prompt, in this order: the typed path if a disk is there, then the
// removable drive holding it if a disk is there, then the only removable drive mounted. Failing
// all three, it returns the typed path, or the current one when nothing was typed.
QString TArchiverRoot::pickDrive(const QString &answer, const QString &current) const
{
    const QString typed = answer.trimmed();
    const QString drive = typed.isEmpty() ? current : QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
    if (m_disks->diskInDrive(drive))
        return drive;
    const QString holding = m_disks->removableDrive(drive);
    if (!holding.isEmpty() && m_disks->diskInDrive(holding))
        return holding;
    const QStringList mounted = m_disks->removableDrives();
    if (mounted.size() == 1)
        return QDir::cleanPath(mounted.front());
    return drive;
}

void TArchiverRoot::switchDrive(const QString &drive)
{
    if (m_drive.isEmpty() || QDir::cleanPath(drive) == QDir::cleanPath(m_drive))
        return;
    const QString folder = onDrive(m_nameParts.drive + m_nameParts.folder, drive);
    const QString file = onDrive(m_fileName, drive);
    // The drive part is folded into the folder, since onDrive returns full paths.
    m_nameParts.drive.clear();
    m_nameParts.folder = ArchivePath::includeTrailingSeparator(folder);
    m_fileName = file;
    m_drive = QDir::cleanPath(drive);
}

bool TArchiverRoot::isSegmented() const
{
    // An archive counts as unsegmented only when its first segment is also flagged as its last.
    return !(m_header.segmentNumber == 1 && (m_header.flags & hfLastSegment));
}

bool TArchiverRoot::isEmpty() const
{
    return qint64(m_header.archiveFileCount) + m_header.segmentFileCount == 0;
}

QString TArchiverRoot::archiveComment() const
{
    return AnsiCodec::decode(m_header.comment);
}

void TArchiverRoot::requestAbort()
{
    // The request is dropped when canAbort() refuses; otherwise updateProgress raises EAbort at
    // its next call.
    if (canAbort())
        m_abortRequested = true;
}

// Copies settings, not state. setFileName closes the other archiver's archive first, and if that
// one is busy its name stays as it was.
void TArchiverRoot::assignTo(TArchiverRoot &other) const
{
    other.setBlockSize(m_blockSize);
    other.m_errorAction = m_errorAction;
    other.setFileName(m_fileName);
    other.m_filter = m_filter;
    other.m_messages->assign(*m_messages);
    other.m_options = m_options;
    other.m_sfxGenerator = m_sfxGenerator;
    other.m_disks = m_disks;
}

QString TArchiverRoot::sizeAndDate(double size, double date) const
{
    // The programs write dates as dd/mm/yyyy whatever the system's locale.
    const QDateTime t = FileSystem::fromDateTime(date);
    // A date that is not valid leaves the date part empty.
    const QString when = t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    return fmt(QStringLiteral("%.0n bytes  %s"), {size, when});
}

QString TArchiverRoot::fmt(const QString &pattern, const QVariantList &args) const
{
    return m_messages->format(pattern, args);
}

void TArchiverRoot::damaged() const
{
    // Always throws; used wherever stored values contradict the file.
    throw EArchiver(fmt(m_messages->ArchiveDamaged, {m_fileName}));
}

int TArchiverRoot::messageDlg(const QString &text, TMsgDlgType type, unsigned buttons)
{
    // Time spent waiting on a person is kept out of the elapsed time and the rate.
    pauseTiming();
    const int result = m_dialogs->messageDlg(text, type, buttons);
    resumeTiming();
    return result;
}

bool TArchiverRoot::askDirectory(const QString &prompt, QString &folder)
{
    // The base asks for folders and files as plain text input; TArchiver replaces these with
    // pickers.
    return m_dialogs->inputQuery(m_messages->SystemMessage, prompt, folder);
}

bool TArchiverRoot::askFileName(const QString &prompt, QString &fileName)
{
    return m_dialogs->inputQuery(m_messages->SystemMessage, prompt, fileName);
}

// ---------------------------------------------------------------- open / close

bool TArchiverRoot::checkBusy()
{
    const bool busy = isBusy();
    // The warning appears only with oShowBusyMessage; the caller gets true either way.
    if (busy && m_options.has(oShowBusyMessage))
        messageDlg(fmt(m_messages->ArchiverBusy, {className()}), TMsgDlgType::mtWarning, mbOK);
    return busy;
}

void TArchiverRoot::open()
{
    if (checkBusy())
        return;
    doOpen();
}

void TArchiverRoot::ensureOpen()
{
    // Also reopens when the archive counts as open but its stream was closed between segments.
    if (!m_opened || !m_file)
        doOpen();
}

void TArchiverRoot::doOpen()
{
    if (m_file)
        return;
    if (m_opened) {
        // The stream was closed between two segments.
        setFileNameRaw(segmentFileName(m_header.segmentNumber));
        // Reads the header again, without the open hooks or onAcceptArchive.
        openArchiveFile();
        return;
    }
    ActivityScope opening(*this, acOpening);
    m_modified = false;
    doBeforeOpen();
    // Records the removable drive the archive is on; onDrive and switchDrive do nothing while it
    // is empty.
    m_drive = m_disks->removableDrive(m_fileName);
    try {
        if (m_fileName.isEmpty())
            throw EArchiver(m_messages->FileNameNeeded);
        // The base createArchive always throws, so in the base a missing file is an error.
        if (!QFileInfo::exists(m_fileName))
            createArchive();
        else
            openArchiveFile();
        bool accept = true;
        // The callback sees the header just read or written and may refuse it.
        if (onAcceptArchive)
            onAcceptArchive(m_header, accept);
        if (!accept)
            throw EArchiver(m_messages->AcceptArchiveFailed);
        loadTotals();
        // Set only after every check. If a step before this fails, the cleanup below closes only
        // the stream, without the close hooks.
        m_opened = true;
        doAfterOpen();
    } catch (...) {
        try {
            doClose();
        } catch (...) {
        }
        closeArchiveStream();
        m_opened = false;
        throw;
    }
}

void TArchiverRoot::close()
{
    if (checkBusy())
        return;
    doClose();
}

void TArchiverRoot::doClose()
{
    ActivityScope closing(*this, acClosing);
    // Closing an archive that was never opened still drops a leftover stream, without hooks.
    if (!m_opened) {
        closeArchiveStream();
        return;
    }
    // The stream is dropped, the key cleared and the archive marked closed even when onBeforeClose
    // throws. In that case doAfterClose does not run and the exception propagates.
    struct Finally {
        TArchiverRoot &r;
        ~Finally()
        {
            r.closeArchiveStream();
            r.m_key.fill(u'\0');
            r.m_key.clear();
            r.m_opened = false;
        }
    };
    {
        Finally finally{*this};
        doBeforeClose();
    }
    doAfterClose();
}

void TArchiverRoot::openTemporary()
{
    if (checkBusy())
        return;
    doClose();
    // The temporary name replaces the current one without closing again, and disk space checks are
    // turned off for it.
    setFileNameRaw(getTempArchiveName());
    m_checkDiskSpace = false;
    doOpen();
}

bool TArchiverRoot::deleteArchive()
{
    if (checkBusy())
        return false;
    doClose();
    // When the archive was opened with oCreateSolidArchives, the name saved at open is the one
    // removed.
    const QString name = m_savedFileName.isEmpty() || !m_options.has(oCreateSolidArchives)
                             ? m_fileName
                             : m_savedFileName;
    // Only a plain file is removed; a missing path or a folder returns false.
    if (!QFileInfo(name).isFile())
        return false;
    return QFile::remove(name);
}

void TArchiverRoot::doBeforeOpen()
{
    clearFileList();
    // doAfterClose restores these three when the archive was opened with oCreateSolidArchives, so
    // an operation's changes to them last only until close.
    m_savedFileName = m_fileName;
    m_savedOptions = m_options;
    m_savedMaxSegmentSize = m_maxSegmentSize;
    if (onBeforeOpen)
        onBeforeOpen();
}

void TArchiverRoot::doAfterOpen()
{
    if (onAfterOpen)
        onAfterOpen();
}

void TArchiverRoot::doBeforeClose()
{
    if (onBeforeClose)
        onBeforeClose();
}

void TArchiverRoot::doAfterClose()
{
    if (m_savedOptions.has(oCreateSolidArchives)) {
        m_options = m_savedOptions;
        m_maxSegmentSize = m_savedMaxSegmentSize;
        setFileNameRaw(m_savedFileName);
    }
    clearFileList();
    if (!m_destroying && onAfterClose)
        onAfterClose();
}

void TArchiverRoot::doAfterHeaderUpdate()
{
    if (onAfterHeaderUpdate)
        onAfterHeaderUpdate();
}

void TArchiverRoot::createArchive()
{
    throw EArchiver(m_messages->CanNotCreateArchive);
}

// The base never asks for a new segment, whatever the size.
bool TArchiverRoot::checkSegmentSpace(qint64)
{
    return true;
}

ArchiveStream &TArchiverRoot::stream()
{
    // Using the stream while none is open counts as a damaged archive and throws.
    if (!m_stream)
        damaged();
    return *m_stream;
}

void TArchiverRoot::openArchiveFile()
{
    closeArchiveStream();
    const QFileInfo info(m_fileName);
    if (info.isDir())
        throw EArchiver(fmt(m_messages->CannotOpenFile, {m_fileName}));
    // The archive is read-only when the file is not writable, or when a writer's read-write open
    // fails and the read-only retry succeeds. A reader always opens read-only.
    m_readOnly = !info.isWritable();
    auto file = std::make_unique<QFile>(m_fileName);
    const bool writable = isWriter() && !m_readOnly;
    bool ok = file->open(writable ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!ok && writable) {
        m_readOnly = true;
        ok = file->open(QIODevice::ReadOnly);
    }
    if (!ok)
        throw EArchiver(fmt(m_messages->CannotOpenFile, {m_fileName}));
    // An archive behind a self-extractor stub starts where the program ends.
    m_startOffset = SfxStub::programSize(*file);
    m_file = std::move(file);
    // The stream is built behind m_startOffset and carries this file's texts for its read and
    // write errors.
    m_stream = std::make_unique<ArchiveStream>(*m_file, fmt(m_messages->ArchiveDamaged, {m_fileName}),
                                               fmt(m_messages->CannotWriteFile, {m_fileName}), m_startOffset);
    try {
        // A bad header closes the stream again, so no half-open archive is left behind.
        checkHeader();
    } catch (...) {
        closeArchiveStream();
        throw;
    }
    m_filesDone = 0;
}

void TArchiverRoot::createArchiveFile()
{
    closeArchiveStream();
    const QString folder = ArchivePath::folderPart(m_fileName);
    // Missing parent folders are created; a bare file name has no folder part to create.
    if (!folder.isEmpty() && !FileSystem::forceFolder(folder))
        throw Exception(m_messages->CannotCreateDir);
    auto file = std::make_unique<QFile>(m_fileName);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EArchiver(fmt(m_messages->CannotCreateFile, {m_fileName}));
    // The first segment of a self-extracting archive begins with the stub.
    m_startOffset = 0;
    // A stub goes only into the first segment, and only when a generator is set and either the
    // option asks for it or the name ends in .exe in any case. The header then starts behind the
    // stub, and the file is made executable for owner, group and others.
    if (m_header.segmentNumber <= 1 && m_sfxGenerator &&
        (m_options.has(oWriteSFXCode) || m_fileName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))) {
        m_sfxGenerator->writeCode(*file);
        m_startOffset = file->pos();
        file->setPermissions(file->permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                             QFileDevice::ExeOther);
    }
    m_file = std::move(file);
    m_stream = std::make_unique<ArchiveStream>(*m_file, fmt(m_messages->ArchiveDamaged, {m_fileName}),
                                               fmt(m_messages->CannotWriteFile, {m_fileName}), m_startOffset);
    writeHeader();
    m_filesDone = 0;
    m_readOnly = false;
}

void TArchiverRoot::closeArchiveStream()
{
    // With oCreateReadOnly, the read-only flag is written into the header once, just before
    // closing, and only while the file is open for writing. An Exception from that write is
    // swallowed.
    if (m_file && m_options.has(oCreateReadOnly) && !(m_header.flags & hfReadOnly) &&
        m_file->isWritable()) {
        m_header.flags |= hfReadOnly;
        try {
            writeHeader();
        } catch (const Exception &) {
        }
    }
    // The stream was built on the file, so it goes first.
    m_stream.reset();
    m_file.reset();
}

void TArchiverRoot::checkReadOnly()
{
    // Either the file's permissions or the header's flag makes the archive read-only.
    if (m_readOnly || (m_header.flags & hfReadOnly))
        throw EArchiver(m_messages->ArchiveIsReadOnly);
}

qint32 TArchiverRoot::getSignature()
{
    qint32 signature = kSignature;
    // A callback can change the signature; writeHeader and readHeader both ask here, so only
    // archives carrying the current signature are read back.
    if (onGetSignature)
        onGetSignature(signature);
    return signature;
}

// ---------------------------------------------------------------- headers

bool TArchiverRoot::readHeader(ArchiveStream &s, TArchiveHeader &h)
{
    // Fields are read in the order writeHeader writes them. A wrong signature returns false before
    // anything else is read, leaving the rest of the header at its defaults.
    h = TArchiveHeader{};
    h.signature = s.readInt32();
    if (h.signature != getSignature())
        return false;
    h.version = s.readInt32();
    h.archiveId = s.readInt32();
    h.blockSize = s.readInt32();
    h.endOfData = s.readInt32();
    // Stored as 32 bits, of which only the low 16 are kept.
    h.segmentNumber = quint16(quint32(s.readInt32()) & 0xFFFF);
    h.flags = s.readByte();
    h.archiveFileCount = s.readInt32();
    h.archiveSize = s.readExtended();
    h.archiveStored = s.readExtended();
    h.segmentFileCount = s.readInt32();
    h.segmentSize = s.readExtended();
    h.segmentStored = s.readExtended();
    s.readRaw(h.userData.data(), kUserDataSize);
    s.readRaw(h.reserved.data(), kReservedSize);
    const qint32 commentLength = s.readInt32();
    // A negative comment length, or one longer than the bytes left, fails the read before anything
    // is allocated.
    if (commentLength < 0 || commentLength > s.size() - s.pos())
        s.failRead();
    h.comment = s.readBytes(commentLength);
    return true;
}

// Reads the header of any file without touching the open archive. A folder, an unreadable file, a
// wrong signature or a truncated header all give no value.
std::optional<TArchiveHeader> TArchiverRoot::readHeaderFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The first segment of a self-extracting archive starts behind its program.
    const qint64 offset = SfxStub::programSize(file);
    ArchiveStream s(file, m_messages->ArchiveDamaged, m_messages->CannotWriteFile, offset);
    TArchiveHeader h;
    try {
        // Position 0 here is the offset behind any stub.
        s.seek(0);
        if (!readHeader(s, h))
            return std::nullopt;
    } catch (const Exception &) {
        return std::nullopt;
    }
    return h;
}

void TArchiverRoot::checkHeader()
{
    ArchiveStream &s = stream();
    s.seek(0);
    if (!readHeader(s, m_header))
        throw EArchiver(fmt(m_messages->BadSignature, {m_fileName}));
    // Newer versions are refused; older ones are read as they are.
    if (m_header.version > kVersion)
        throw Exception(m_messages->UnknownVersion);
    // What the reader will allocate and where it will look must be sane.
    if (m_header.blockSize < 1 || m_header.blockSize > kMaxBlockSize ||
        m_header.endOfData < m_header.size())
        damaged();
}

void TArchiverRoot::writeHeader()
{
    TArchiveHeader &h = m_header;
    // User data is zeroed before the callback, so bytes the callback does not set are written as
    // zeros.
    std::memset(h.userData.data(), 0, kUserDataSize);
    if (onWriteUserData)
        onWriteUserData(h.userData);
    ArchiveStream &s = stream();
    s.seek(0);
    QByteArray bytes;
    bytes.reserve(h.size());
    // Integers are packed little-endian byte by byte, in the layout readInt32 reads.
    auto int32 = [&](qint32 v) {
        const auto u = quint32(v);
        const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        bytes.append(b, 4);
    };
    auto ext = [&](double v) {
        unsigned char b[10];
        Extended80::encode(v, b);
        bytes.append(reinterpret_cast<const char *>(b), 10);
    };
    // The signature is asked for again rather than taken from h, so a signature callback applies
    // to every header written.
    int32(getSignature());
    int32(h.version);
    int32(h.archiveId);
    int32(h.blockSize);
    int32(h.endOfData);
    int32(qint32(h.segmentNumber));
    bytes.append(char(h.flags));
    int32(h.archiveFileCount);
    ext(h.archiveSize);
    ext(h.archiveStored);
    // While data is being written, the entry in progress is already counted, so a header written
    // mid-file covers it: three finished entries are stored as four.
    int32(h.segmentFileCount + (hasActivity(acWritingData) ? 1 : 0));
    ext(h.segmentSize);
    ext(h.segmentStored);
    bytes.append(h.userData.data(), kUserDataSize);
    bytes.append(h.reserved.data(), kReservedSize);
    int32(qint32(h.comment.size()));
    bytes.append(h.comment);
    s.writeRaw(bytes.constData(), bytes.size());
    // After every header the archive on disk is complete up to its last entry.
    if (m_file && !m_file->flush())
        throw EArchiver(fmt(m_messages->CannotWriteFile, {m_fileName}));
    doAfterHeaderUpdate();
}

// ---------------------------------------------------------------- entries

qint64 TArchiverRoot::dataLimit()
{
    // Reading stops at the recorded end of data or at the real end of the file, whichever comes
    // first.
    return qMin<qint64>(m_header.endOfData, stream().size());
}

void TArchiverRoot::writeFileEntry()
{
    // The space check comes first, so the position below is taken after it.
    checkSegmentSpace(m_entry.recordSize());
    ArchiveStream &s = stream();
    // The entry offset is stored in 32 bits, so a record that would end past 2^31-1 is refused.
    if (s.pos() + m_entry.recordSize() > std::numeric_limits<qint32>::max())
        throw EArchiver(fmt(m_messages->CannotWriteFile, {m_fileName}));
    m_entry.entryOffset = qint32(s.pos());
    QByteArray bytes;
    bytes.reserve(m_entry.recordSize());
    auto int32 = [&](qint32 v) {
        const auto u = quint32(v);
        const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        bytes.append(b, 4);
    };
    int32(qint32(m_entry.name.size()));
    bytes.append(m_entry.name);
    unsigned char date[10];
    Extended80::encode(m_entry.date, date);
    bytes.append(reinterpret_cast<const char *>(date), 10);
    int32(m_entry.attributes);
    // firstSegment is written as two bytes, low byte first.
    bytes.append(char(m_entry.firstSegment & 0xFF));
    bytes.append(char(m_entry.firstSegment >> 8));
    int32(m_entry.entryOffset);
    int32(m_entry.partStart);
    bytes.append(char(m_entry.flags));
    int32(m_entry.size);
    int32(m_entry.storedTotal);
    int32(m_entry.partSize);
    int32(m_entry.partStored);
    s.writeRaw(bytes.constData(), bytes.size());
}

void TArchiverRoot::readFileEntry()
{
    // The end-of-segment check runs first; readEntryHere then reads at the current position.
    checkEndOfSegment();
    readEntryHere();
}

void TArchiverRoot::readEntryHere()
{
    ArchiveStream &s = stream();
    const qint64 start = s.pos();
    const qint64 limit = dataLimit();
    const qint32 nameLength = s.readInt32();
    // The fixed part plus the name must fit before the data limit before the name is read.
    if (nameLength < 0 || start + kEntryFixedSize + qint64(nameLength) > limit)
        damaged();
    TFileEntry e;
    e.name = s.readBytes(nameLength);
    e.date = s.readExtended();
    e.attributes = s.readInt32();
    e.firstSegment = s.readInt16();
    s.readInt32(); // the stored EntryOffset; the reader knows where it read the entry
    e.entryOffset = qint32(start);
    e.partStart = s.readInt32();
    e.flags = s.readByte();
    e.size = s.readInt32();
    e.storedTotal = s.readInt32();
    e.partSize = s.readInt32();
    e.partStored = s.readInt32();
    // Rejects negative sizes, a part that starts beyond the file's size, and stored data longer
    // than what remains before the data limit.
    if (e.size < 0 || e.partStart < 0 || e.partStart > e.size || e.partSize < 0 ||
        e.storedTotal < 0 || e.partStored < 0 || e.partStored > limit - s.pos())
        damaged();
    m_entry = e;
}

// ---------------------------------------------------------------- keys

QByteArray TArchiverRoot::keyBytes() const
{
    bool ok = false;
    // Key bytes come from the ANSI code page conversion of m_key.
    QByteArray bytes = AnsiCodec::encode(m_key, &ok);
    if (ok)
        return bytes;
    // As the system's conversion did: a character the code page lacks becomes "?".
    bytes.clear();
    // Each character is converted alone, so an unconvertible one becomes "?" without affecting the
    // others.
    for (QChar c : m_key) {
        const QByteArray one = AnsiCodec::encode(QString(c), &ok);
        bytes.append(ok ? one : QByteArray("?"));
    }
    return bytes;
}

void TArchiverRoot::enterCryptKey()
{
    pauseTiming();
    m_key.clear();
    const int maxLength = TBlowFish::kMaxKeyLength;
    // A key is usable only when every character converts to the code page and its length lies in
    // the range given.
    auto usable = [&](const QString &key, int minLength) {
        bool ok = false;
        AnsiCodec::encode(key, &ok);
        return ok && key.size() >= minLength && key.size() <= maxLength;
    };
    // A callback's key is checked against the cipher's minimum rather than getMinKeySize(), and a
    // bad key raises instead of asking again.
    if (onEnterCryptKey) {
        QString key;
        onEnterCryptKey(key);
        // A key that the cipher would drop would leave the archive unprotected.
        if (!usable(key, TBlowFish::kMinKeyLength)) {
            resumeTiming();
            throw EArchiver(fmt(m_messages->KeyNotUsable, {TBlowFish::kMinKeyLength, maxLength}));
        }
        m_key = key;
        resumeTiming();
        return;
    }
    // Loops until a key is long enough, convertible and typed the same twice. Cancelling either
    // prompt raises EAbort, so with NoArchiveDialogs the first prompt aborts.
    for (;;) {
        QString key;
        if (!m_dialogs->inputPassword(m_messages->SystemMessage, m_messages->EnterCryptKey, key))
            throw EAbort();
        if (key.size() < getMinKeySize()) {
            m_dialogs->messageDlg(fmt(m_messages->KeyTooShort, {getMinKeySize()}),
                                  TMsgDlgType::mtWarning, mbOK);
            continue;
        }
        if (!usable(key, getMinKeySize())) {
            m_dialogs->messageDlg(fmt(m_messages->KeyNotUsable, {getMinKeySize(), maxLength}),
                                  TMsgDlgType::mtWarning, mbOK);
            continue;
        }
        QString confirmation;
        if (!m_dialogs->inputPassword(m_messages->SystemMessage, m_messages->ConfirmCryptKey,
                                      confirmation))
            throw EAbort();
        if (confirmation != key) {
            m_dialogs->messageDlg(m_messages->KeyNotConfirmed, TMsgDlgType::mtWarning, mbOK);
            continue;
        }
        m_key = key;
        break;
    }
    resumeTiming();
}

void TArchiverRoot::requestCryptKey()
{
    pauseTiming();
    m_key.clear();
    // The key asked for here is neither length-checked nor confirmed, and a callback may leave it
    // empty.
    if (onRequestCryptKey) {
        onRequestCryptKey(m_key);
    } else {
        QString key;
        if (!m_dialogs->inputPassword(m_messages->SystemMessage, m_messages->EnterDecryptKey, key))
            throw EAbort();
        m_key = key;
    }
    resumeTiming();
}

void TArchiverRoot::ensureCryptKey()
{
    if (!m_key.isEmpty())
        return;
    // Adding data asks for a new key with confirmation; any other operation asks for the existing
    // key.
    if (m_operation == OperationKind::Adding)
        enterCryptKey();
    else
        requestCryptKey();
}

// ---------------------------------------------------------------- operations

int TArchiverRoot::bufferSize() const
{
    // The block size is clamped, so a header value can never make the buffers empty or larger than
    // one maximum block plus headroom. The extra 1% plus 16 bytes gives, for 65536, 65536 + 655 +
    // 16 = 66207.
    const int bs = qBound(1, m_header.blockSize, kMaxBlockSize);
    return bs + bs / 100 + 16;
}

void TArchiverRoot::ensureBuffers()
{
    const int size = bufferSize();
    // Both buffers are resized together, and only when the size changes.
    if (m_buffer1.size() != size) {
        m_buffer1.resize(size);
        m_buffer2.resize(size);
    }
}

void TArchiverRoot::startOperation()
{
    // Only the outermost start resets the counters and fires onStartOperation; inner starts only
    // count the level.
    if (++m_nesting > 1)
        return;
    m_abortRequested = false;
    m_total = 0;
    m_bytesDone = 0;
    m_filesDone = 0;
    m_errorYesToAll = false;
    m_lastPercent = -1;
    m_elapsedMs = 0;
    m_rate = 0;
    // The clock runs from here, so the time spent in onStartOperation counts too.
    resumeTiming();
    try {
        if (onStartOperation)
            onStartOperation();
        updateProgress();
    } catch (...) {
        finishOperation();
        throw;
    }
}

void TArchiverRoot::finishOperation()
{
    // Calls at level 0 are ignored.
    if (m_nesting == 0)
        return;
    if (--m_nesting > 0)
        return;
    pauseTiming();
    m_timing = false;
    if (onFinishOperation)
        onFinishOperation();
    m_total = 0;
    m_operation = OperationKind::Idle;
    // The key outlives the operation only for an encrypted archive; close clears it in every case.
    if (!(m_header.flags & hfEncrypted)) {
        m_key.fill(u'\0');
        m_key.clear();
    }
}

void TArchiverRoot::updateProgress()
{
    // Each progress call is also the point where an abort request takes effect.
    if (m_abortRequested)
        throw EAbort();
    double percent = 0;
    // With oOpenSingleSegment, progress counts the segment's entries, so 3 of 12 is 25%; otherwise
    // it counts bytes against m_total.
    if (m_options.has(oOpenSingleSegment)) {
        if (m_header.segmentFileCount > 0)
            percent = double(m_filesDone) / m_header.segmentFileCount * 100;
    } else if (m_total > 0) {
        percent = m_bytesDone / m_total * 100;
    }
    if (!std::isfinite(percent))
        percent = 0;
    int p = int(std::nearbyint(qBound(0.0, percent, 100.0)));
    // Unpacking a solid archive fills the first half of the bar and listing after open the second
    // half, so 60% becomes 30 or 80.
    if (hasActivity(acUnpackingSolid))
        p /= 2;
    if (hasActivity(acListingAfterOpen))
        p = p / 2 + 50;
    m_lastPercent = p;
    if (onFileProgress)
        onFileProgress(p);
    showTiming();
}

void TArchiverRoot::pauseTiming()
{
    if (!m_timing)
        return;
    m_elapsedMs += m_mark.elapsed();
    m_timing = false;
    // The rate is in bytes per millisecond; before any time has elapsed it is just the bytes done.
    m_rate = m_elapsedMs > 0 ? m_bytesDone / double(m_elapsedMs) : m_bytesDone;
}

void TArchiverRoot::resumeTiming()
{
    // The clock starts only inside an operation; outside one, resuming does nothing.
    if (m_nesting == 0)
        return;
    m_mark.start();
    m_timing = true;
}

void TArchiverRoot::showTiming()
{
    // Pausing brings the elapsed time and the rate up to date before they are reported.
    pauseTiming();
    double remaining = 0;
    // Remaining time comes from the average rate so far. Both times go to onShowTiming as
    // fractions of a day, so 43200000 ms becomes 0.5.
    if (m_rate != 0 && m_total > m_bytesDone)
        remaining = (m_total - m_bytesDone) / m_rate;
    if (onShowTiming)
        onShowTiming(double(m_elapsedMs) / 86400000.0, remaining / 86400000.0);
    resumeTiming();
}

bool TArchiverRoot::handleError(const Exception &e)
{
    // The callback may change the action for this error only; m_errorAction stays as set.
    TErrorAction action = m_errorAction;
    if (onError)
        onError(e, m_entry, action);
    bool goOn = false;
    switch (action) {
    case TErrorAction::eaContinue:
        goOn = true;
        break;
    case TErrorAction::eaAbort:
        goOn = false;
        break;
    case TErrorAction::eaAsk:
        // After Yes to all, later errors of the same operation continue without asking;
        // startOperation resets this.
        if (m_errorYesToAll) {
            goOn = true;
            break;
        }
        {
            pauseTiming();
            const QString info = sizeAndDate(m_entry.size, m_entry.date);
            // A display name the caller set is used once and cleared below, whatever the answer.
            const QString name = m_entryShownName.isEmpty() ? m_entry.fileName() : m_entryShownName;
            const int answer = m_dialogs->confirmError(e.message(), ArchivePath::shortenPath(name, 50), info);
            resumeTiming();
            goOn = answer == idYes || answer == idYesToAll;
            if (answer == idYesToAll)
                m_errorYesToAll = true;
        }
        break;
    }
    m_entryShownName.clear();
    if (goOn)
        m_bytesDone += m_entry.size;
    return goOn;
}

void TArchiverRoot::stopAfter(const Exception &e)
{
    // A stop decided through the dialog or an error callback is reported as EAbort. Otherwise the
    // error is rethrown as its most specific known type, tested from the narrowest class to
    // EArchiver, since throwing the base reference would slice it to Exception.
    if (m_errorAction == TErrorAction::eaAsk || onError)
        throw EAbort();
    if (const auto *crc = dynamic_cast<const EArchiverBadCRC *>(&e))
        throw *crc;
    if (const auto *key = dynamic_cast<const EArchiverBadKey *>(&e))
        throw *key;
    if (const auto *unc = dynamic_cast<const EArchiverUncompress *>(&e))
        throw *unc;
    if (const auto *cmp = dynamic_cast<const EArchiverCompress *>(&e))
        throw *cmp;
    if (const auto *arch = dynamic_cast<const EArchiver *>(&e))
        throw *arch;
    throw e;
}

void TArchiverRoot::displayMessage(const QString &text)
{
    if (onDisplayMessage)
        onDisplayMessage(text);
}

void TArchiverRoot::addToLog(const QString &text)
{
    if (onAddToLog)
        onAddToLog(text);
}

void TArchiverRoot::addToFileList(const TFileEntry &entry)
{
    // Entries are kept only with oMaintainFileDirectory.
    if (m_options.has(oMaintainFileDirectory))
        m_fileList.push_back(entry);
}

void TArchiverRoot::clearFileList()
{
    m_fileList.clear();
    if (!m_destroying && onClearFileList)
        onClearFileList();
}

// ---------------------------------------------------------------- files

QString TArchiverRoot::getTempArchiveName() const
{
    // The process id and a random part keep two programs (or two archivers
    // started in the same tick) from choosing the same name.
    const QString folder = FileSystem::tempFolder();
    const QString pid = QString::number(QCoreApplication::applicationPid(), 16).toUpper();
    // Up to 1001 random names are tried before giving up with an exception.
    for (int i = 0; i <= 1000; ++i) {
        const QString candidate =
            QStringLiteral("%1~Archiv-%2-%3.tmp")
                .arg(folder, pid, QString::number(QRandomGenerator::system()->generate64(), 16).toUpper());
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    throw Exception(m_messages->CanNotBuildTempFileName);
}

bool TArchiverRoot::copyArchiveFile(const QString &source, const QString &target, bool ignoreAbort,
                                    bool keepExisting)
{
    // An existing target is kept when asked, and that counts as failure.
    if (QFileInfo::exists(target) && keepExisting)
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The copy goes into a .part file in the target's folder and is renamed over the target only
    // at the end, so an interrupted copy does not leave a half-written target.
    const QString partial = ArchivePath::folderPart(target) + u'~' + ArchivePath::bareName(target) +
                            QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Runs as an operation of the current kind, nested or outermost, so progress and abort work
    // during the copy.
    OperationScope op(*this, m_operation);
    m_total = double(in.size());
    QByteArray piece(32768, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n) {
            ok = false;
            break;
        }
        m_bytesDone += double(n);
        try {
            updateProgress();
        } catch (const EAbort &) {
            // With ignoreAbort the copy goes on; since the request stays set, each later progress
            // call raises again and is ignored too.
            if (!ignoreAbort) {
                out.close();
                QFile::remove(partial);
                throw;
            }
        }
    }
    // A read, write, flush or rename failure removes the partial file and returns false, leaving
    // the target as it was.
    ok = ok && out.flush();
    out.close();
    if (!ok || !FileSystem::replaceFile(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace archive
