/*
 * Writes archives on top of the extractor's reading machinery. doAddFile builds m_entry, writes it
 * at the end of the data, streams the file as blocks, each a length, a checksum and a stored or
 * compressed and possibly encrypted payload, and then rewrites the entry as complete and updates
 * m_header. When a block would pass the room allowed for a segment, newSegment closes the current
 * file and the entry goes on in the next one, on a new disk or in a new folder if needed. Solid
 * archives are repacked through a temporary file on close, and deleting rebuilds the archive by
 * copying kept entries into a sibling archiver.
 */
#include "archive/TCustomArchiver.h"

#include "archive/AnsiCodec.h"
#include "archive/BlockChecksum.h"
#include "archive/FileMask.h"
#include "archive/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <QThread>

#include <chrono>
#include <deque>
#include <future>
#include <cstring>
#include <limits>

namespace archive {

namespace {

// The upper bound for any position within a segment and for any entry's size, since offsets and
// sizes are stored as signed 32-bit values.
constexpr qint64 kMaxOffset = std::numeric_limits<qint32>::max();

// Milliseconds of the steady clock, cut to 32 bits; used only to give each new archive its own
// identifier.
quint32 tickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

TCustomArchiver::TCustomArchiver(IArchiveDialogs *dialogs)
    : TCustomExtractor(dialogs), m_threadCount(qMax(1, QThread::idealThreadCount()))
{
    m_messages = std::make_unique<TArchMessages>();
    m_messages->updateDialogTexts();
}

void TCustomArchiver::setMaxSegmentSize(int size)
{
    // Zero or a negative size means no limit and is stored as 0; a positive limit must hold at
    // least three blocks, e.g. 12288 bytes with a block size of 4096.
    if (size > 0 && qint64(size) < 3 * qint64(m_blockSize))
        throw EArchiver(messages().MaxSegmentSizeTooSmall);
    m_maxSegmentSize = qMax(0, size);
}

void TCustomArchiver::assignTo(TArchiverRoot &other) const
{
    TCustomExtractor::assignTo(other);
    // Archiver-only settings are copied only when the target is itself an archiver; any other
    // target gets just the base settings.
    if (auto *archiver = dynamic_cast<TCustomArchiver *>(&other)) {
        archiver->m_compressionLevel = m_compressionLevel;
        archiver->m_maxSegmentSize = m_maxSegmentSize;
        archiver->m_minFreeSpace = m_minFreeSpace;
        archiver->m_pathStorage = m_pathStorage;
        archiver->m_threadCount = m_threadCount;
    }
}

bool TCustomArchiver::commitArchive(const QString &tempName, const QString &finalName)
{
    const ArchiveNameParts from = ArchivePath::parse(tempName);
    const ArchiveNameParts to = ArchivePath::parse(finalName);
    // The first segment is moved first; segments 2, 3 and so on follow until the first number with
    // no file under the temporary name. A failed move returns false, with the earlier segments
    // already in their final place.
    if (!FileSystem::replaceFile(tempName, finalName))
        return false;
    for (int k = 2; k <= 0xFFFF; ++k) {
        const QString segment = ArchivePath::segmentFileName(from, k);
        if (!QFileInfo::exists(segment))
            break;
        if (!FileSystem::replaceFile(segment, ArchivePath::segmentFileName(to, k)))
            return false;
    }
    return true;
}

bool TCustomArchiver::compressBlock(char *dest, int &destSize, int srcSize, const char *src)
{
    // destSize comes in as the room in dest and goes out as the bytes produced; without a handler
    // the block is copied unchanged, which prepareBlock then treats as uncompressed because the
    // size did not shrink.
    if (onCompressBlock)
        return onCompressBlock(dest, destSize, src, srcSize, m_compressionLevel);
    std::memcpy(dest, src, size_t(srcSize));
    destSize = srcSize;
    return true;
}

void TCustomArchiver::cryptBlock(char *buffer, int &size)
{
    // The handler works in place: the buffer is passed as both source and destination, together
    // with size and a copy of it; without a handler the block is written as it is.
    if (onCryptBlock) {
        const int source = size;
        onCryptBlock(buffer, buffer, size, source);
    }
}

// ---------------------------------------------------------------- public

bool TCustomArchiver::addDirectory(const QString &folder)
{
    // checkBusy reports true while another operation runs; each public entry point then returns
    // without acting, and addDirectory reports false.
    if (checkBusy())
        return false;
    return doAddDirectory(folder);
}

void TCustomArchiver::addFile(const QString &fileName)
{
    if (checkBusy())
        return;
    doAddFile(fileName);
}

void TCustomArchiver::deleteFiles()
{
    if (checkBusy())
        return;
    doDeleteFiles();
}

void TCustomArchiver::setArchiveComment(const QString &text)
{
    // A comment is set only on an opened archive.
    if (checkBusy() || !m_opened)
        return;
    doSetArchiveComment(text);
}

// ---------------------------------------------------------------- creating

void TCustomArchiver::createArchive()
{
    // A new archive is written as a whole, so opening a single segment no longer applies; the
    // header is reset before any field is filled in.
    m_options -= oOpenSingleSegment;
    m_header = TArchiveHeader{};
    TArchiveHeader &h = m_header;
    m_drive = m_disks->removableDrive(m_fileName);
    if (!m_drive.isEmpty()) {
        // On a removable drive the first disk is asked for, with segment 1 so that needNewDisk
        // applies its first-disk rules; no segment is finished yet.
        h.segmentNumber = 1;
        m_finishedSegment.clear();
        needNewDisk();
    }
    h.segmentNumber = 1;
    h.blockSize = m_blockSize;
    h.version = kVersion;
    h.archiveId = qint32(tickCount());
    // A new archive has one segment, so that segment is also the last.
    h.flags = hfLastSegment;
    if (m_options.has(oCompress))
        h.flags |= hfCompressed;
    if (m_options.has(oCreateSolidArchives))
        h.flags |= hfSolid;
    if (m_options.has(oCrypt)) {
        // The key is asked for before the flag is set; if entering it throws, the header carries
        // no encrypted flag.
        enterCryptKey();
        h.flags |= hfEncrypted;
    }
    // No entries yet: the data ends right after the header.
    h.endOfData = h.size();
    // Backup-7.mmm starts as Backup.mmm: the first segment's name.
    setSegmentFileName(segmentFileName(1));
    createArchiveFile();
}

void TCustomArchiver::doSetArchiveComment(const QString &text)
{
    // Only an empty archive takes a new comment: endOfData is set to the header's own size below,
    // which is right only while no entries follow the header.
    if (!isEmpty())
        return;
    bool ok = false;
    const QByteArray bytes = AnsiCodec::encode(text, &ok);
    // Text the codec cannot represent is refused rather than stored in an altered form.
    if (!ok)
        throw EArchiver(fmt(messages().NameNotStorable, {text}));
    m_header.comment = bytes;
    m_header.endOfData = m_header.size();
    writeHeader();
}

// ---------------------------------------------------------------- adding

bool TCustomArchiver::doAddDirectory(const QString &folder)
{
    OperationScope op(*this, OperationKind::Adding);
    ensureOpen();
    // m_baseFolder is cleared on every way out, exceptions included, so a later addFile does not
    // take this folder as its base for relative names.
    struct ClearBase {
        QString &base;
        ~ClearBase() { base.clear(); }
    } clearBase{m_baseFolder};
    m_baseFolder = ArchivePath::includeTrailingSeparator(folder);
    // The trailing separator is dropped for the check; a path that is not a folder adds nothing
    // and reports false.
    if (!QFileInfo(ArchivePath::excludeTrailingSeparator(folder)).isDir())
        return false;
    // The progress total is computed only once, from the folder's matching files; a total already
    // set is kept.
    if (m_total == 0)
        m_total = double(FileSystem::folderSize(folder, m_filter, m_options.has(oRecurseFolders)));
    return addDirectoryFiles(QString());
}

bool TCustomArchiver::addDirectoryFiles(const QString &relativeFolder)
{
    const QString dir = m_baseFolder + relativeFolder;
    const QDir listing(dir);
    bool notEmpty = false;
    // Regular files (and links to them); sockets, pipes and broken links hold nothing to keep.
    const QFileInfoList files = listing.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : files) {
        if (!info.isFile() || !FileMask::matchesFilter(info.fileName(), m_filter))
            continue;
        const QString full = dir + info.fileName();
        // The archive's own file is never added to itself, compared by its full path.
        if (full == m_fileName)
            continue;
        // doAddFile reports false when the path is no longer a regular file; that stops the whole
        // walk, and addDirectory reports false.
        if (!doAddFile(full))
            return false;
        notEmpty = true;
    }
    if (m_options.has(oRecurseFolders)) {
        // Links to folders are not followed: they could lead back up the tree.
        const QFileInfoList folders = listing.entryInfoList(
            QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
            QDir::Name);
        for (const QFileInfo &info : folders) {
            // Subfolder paths stay relative to m_baseFolder, each ending in '/'; a subfolder makes
            // its parent count as not empty even when it holds nothing.
            if (!addDirectoryFiles(relativeFolder + info.fileName() + u'/'))
                return false;
            notEmpty = true;
        }
    }
    // A folder with no files and no subfolders is stored as an entry named by its path followed by
    // '.', which doAddFile recognises as a folder entry; its result is not checked.
    if (!notEmpty && m_options.has(oStoreEmptyFolders))
        doAddFile(dir + u'.');
    return true;
}

// Picks the name kept in the archive from m_pathStorage: psNone keeps the bare file name, psWhole
// the full path, psRelative the path below m_baseFolder. With base C:/Data/ and file
// C:/Data/sub/a.txt, psRelative gives sub\a.txt; with oIncludeStartingDirectory the cut is made at
// the base's parent, so the base folder's own name stays in front.
QString TCustomArchiver::storedName(const QString &fullName) const
{
    QString name;
    switch (m_pathStorage) {
    case TPathStorage::psNone:
        name = ArchivePath::bareName(fullName);
        break;
    case TPathStorage::psWhole:
        name = fullName;
        break;
    case TPathStorage::psRelative:
        // Files added one by one, outside addDirectory, have no base folder and keep only their
        // bare name.
        if (m_baseFolder.isEmpty()) {
            name = ArchivePath::bareName(fullName);
            break;
        }
        {
            QString prefix = m_baseFolder;
            if (m_options.has(oIncludeStartingDirectory)) {
                const QString base = ArchivePath::excludeTrailingSeparator(m_baseFolder);
                const QString parent = ArchivePath::folderPart(base);
                // A base with no parent folder gets its name joined to the bare file name, so
                // subfolders between the base and the file are not kept.
                if (parent.isEmpty()) {
                    name = base + u'\\' + ArchivePath::bareName(fullName);
                    break;
                }
                prefix = parent;
            }
            // The prefix is matched without regard to case; a path outside it is kept whole.
            name = fullName.startsWith(prefix, Qt::CaseInsensitive) ? fullName.mid(prefix.size())
                                                                    : fullName;
        }
        break;
    }
    // Every stored name uses backslashes as separators.
    name.replace(u'/', u'\\');
    return name;
}

bool TCustomArchiver::doAddFile(const QString &fileName)
{
    OperationScope op(*this, OperationKind::Adding);
    ensureOpen();
    checkReadOnly();
    if (m_header.endOfData > stream().size())
        damaged(); // appending after a gap would hide the new entries
    // A name whose last part is '.' marks a folder entry, as addDirectoryFiles builds it.
    const bool folderEntry = ArchivePath::bareName(fileName) == u".";
    const QFileInfo info(fileName);
    // A missing path, or anything other than a regular file, is skipped with false before the
    // archive is touched.
    if (!folderEntry && !info.isFile())
        return false;
    // In a segmented archive, new entries go into the last segment.
    if (isSegmented())
        openLastSegment();
    m_entry = TFileEntry{};
    // The segment totals are noted before writing, so a failed file can be taken back out of them
    // below.
    const quint16 segment = m_header.segmentNumber;
    const double segmentSize = m_header.segmentSize;
    const double segmentStored = m_header.segmentStored;
    m_entryShownName.clear();
    try {
        // Size, date and attributes first: a question about this file shows them.
        const qint64 size = folderEntry ? 0 : info.size();
        // Entry sizes are 32-bit; a larger file is clamped here and then refused by the size check
        // further down.
        m_entry.size = qint32(qMin<qint64>(size, std::numeric_limits<qint32>::max()));
        m_entry.attributes =
            FileSystem::attributes(folderEntry ? QFileInfo(ArchivePath::folderPart(fileName)) : info);
        m_entry.date = folderEntry ? 0 : FileSystem::fileDate(fileName);
        bool ok = false;
        m_entry.name = AnsiCodec::encode(storedName(fileName), &ok);
        if (!ok) {
            // The name the archive cannot hold is kept so the error handler can show it.
            m_entryShownName = storedName(fileName); // the name the archive cannot hold
            throw EArchiver(fmt(messages().NameNotStorable, {fileName}));
        }
        // Blocks are counted rounding up, with 16 bytes allowed for each: a 1,000,000-byte file in
        // 65,536-byte blocks makes 16 blocks, so 1,000,256 is checked against the 32-bit limit.
        const qint64 blocks = (size + m_header.blockSize - 1) / m_header.blockSize;
        if (size + blocks * 16 > kMaxOffset)
            throw EArchiver(fmt(messages().FileTooLarge, {fileName}));
        // A file spanning segments records the segment where its first part is written.
        m_entry.firstSegment = m_header.segmentNumber;
        m_entry.flags = folderEntry ? (efFolder | efComplete) : efFile;
        // A folder entry has no data: it is written complete at the end of the data and counted at
        // once.
        if (folderEntry) {
            stream().seek(m_header.endOfData);
            writeFileEntry();
            m_header.endOfData = qint32(stream().pos());
            ++m_header.archiveFileCount;
            ++m_header.segmentFileCount;
            writeHeader();
            m_modified = true;
            return true;
        }
        // A single file added directly sets the progress total to its own size.
        if (m_total == 0)
            m_total = double(size);
        // While a solid archive is repacked, the internal copy is added without the onAddFile
        // question or any messages.
        if (!hasActivity(acRepackingSolid)) {
            if (onAddFile) {
                bool accept = true;
                onAddFile(m_entry, accept);
                if (!accept) {
                    // A file the handler refuses is skipped but still counted as done, so progress
                    // still reaches the total.
                    m_bytesDone += double(size);
                    updateProgress();
                    return true;
                }
            }
            displayMessage(fmt(messages().AddingFile, {ArchivePath::bareName(fileName), size}));
            addToLog(fmt(messages().AddingFile, {fileName, size}));
        }
        QFile source(fileName);
        if (!source.open(QIODevice::ReadOnly))
            throw EArchiver(fmt(m_messages->CannotOpenFile, {fileName}));
        writeEntryAndData(source);
    } catch (const EAbort &) {
        // An abort is passed on at once; any other error goes to handleError, and to stopAfter
        // when handleError returns false.
        throw;
    } catch (const Exception &e) {
        // The failed file lies beyond EndOfData; its blocks leave the totals.
        if (m_header.segmentNumber == segment) {
            m_header.segmentSize = segmentSize;
            m_header.segmentStored = segmentStored;
        }
        if (!handleError(e))
            stopAfter(e);
    }
    return true;
}

void TCustomArchiver::writeEntryAndData(QFile &source)
{
    // The entry is first written at the end of the data as a placeholder without efComplete; after
    // the data, it is rewritten at m_entry.entryOffset with the flag and the part sizes gathered
    // while writing. Header totals and the file list change only after that, so a file broken off
    // during its data never counts in them.
    stream().seek(m_header.endOfData);
    writeFileEntry();
    writeFileData(source);
    // The new end of the data is taken right after the blocks, before seeking back to the entry.
    m_header.endOfData = qint32(stream().pos());
    m_entry.flags |= efComplete;
    stream().seek(m_entry.entryOffset);
    writeFileEntry();
    ++m_filesDone;
    ++m_header.archiveFileCount;
    ++m_header.segmentFileCount;
    m_header.archiveSize += m_entry.size;
    m_header.archiveStored += m_entry.storedTotal;
    m_totalStored += m_entry.storedTotal;
    writeHeader();
    m_modified = true;
    addToFileList(m_entry);
    if (onFileAdded)
        onFileAdded(m_entry);
}

void TCustomArchiver::prepareBlock(PreparedBlock &block, bool compress)
{
    // Fills the payload from one source block and computes the checksum over what will be stored.
    // The payload's current size is the compressor's room, and the compressed form is kept only if
    // strictly smaller: a 65,536-byte block that compresses to 65,536 bytes or more is stored as
    // read. A compressor failure only marks the block, so writePreparedBlock raises the error
    // later, on the writing thread and in block order.
    const int n = block.sourceSize;
    int size = int(block.payload.size());
    block.compressed = false;
    block.ok = true;
    if (compress) {
        if (!compressBlock(block.payload.data(), size, n, block.source.constData())) {
            block.ok = false;
            return;
        }
        block.compressed = size < n;
    }
    if (!block.compressed) {
        std::memcpy(block.payload.data(), block.source.constData(), size_t(n));
        size = n;
    }
    block.payloadSize = size;
    // The checksum covers the payload before any encryption.
    block.check = BlockChecksum::compute(block.payload.constData(), size);
}

void TCustomArchiver::writePreparedBlock(PreparedBlock &block)
{
    // Writes one block as its length, its inverted checksum and its payload, and adds it to the
    // entry's and the segment's totals; the length is positive for a compressed payload and
    // negative for one stored as read.
    if (!block.ok)
        throw EArchiverCompress(messages().CouldNotCompressBlock);
    int size = block.payloadSize;
    if (m_entry.isEncrypted()) {
        // Encryption happens here, in block order on the writing thread; size is read after
        // cryptBlock, so whatever length it leaves is the one checked for space and written.
        ensureCryptKey();
        cryptBlock(block.payload.data(), size);
    }
    // If the block does not fit, a new segment is started before writing it, and this entry's part
    // in the new segment starts at this block's offset in the source file.
    if (checkSegmentSpace(size + kBlockHeaderSize))
        m_entry.partStart = qint32(block.sourcePos);
    // The block must end within the segment's 32-bit offset range.
    if (stream().pos() + size + kBlockHeaderSize > kMaxOffset)
        throw EArchiver(fmt(messages().FileTooLarge, {m_fileName}));
    stream().writeInt32(block.compressed ? size : -size);
    stream().writeInt32(qint32(~block.check));
    stream().writeRaw(block.payload.constData(), size);
    const int n = block.sourceSize;
    // Stored counts include the block header; partSize counts source bytes.
    const int stored = size + kBlockHeaderSize;
    m_entry.partSize += n;
    m_entry.partStored += stored;
    m_entry.storedTotal += stored;
    m_header.segmentSize += n;
    m_header.segmentStored += stored;
    m_bytesDone += n;
    updateProgress();
}

void TCustomArchiver::writeFileData(QFile &source)
{
    ActivityScope writing(*this, acWritingData);
    // A file is encrypted when the whole archive is, or when oEncryptFiles asks for it.
    if ((m_header.flags & hfEncrypted) || m_options.has(oEncryptFiles))
        m_entry.flags |= efEncrypted;
    m_entry.storedTotal = 0;
    ensureBuffers();
    const bool compress = m_header.flags & hfCompressed;
    const qint64 blockSize = m_header.blockSize;
    const qint64 blocks = (qint64(m_entry.size) + blockSize - 1) / blockSize;
    // Blocks are read and written in order by this thread; in between, up to
    // a window of them is compressed and checked by the pool. Encryption,
    // segment changes and progress stay on this thread, in block order.
    const bool parallel = compress && m_threadCount > 1 && blocks > 1 && compressesConcurrently();
    // Up to twice as many blocks as threads are in flight: with 4 threads, 8 blocks may be read
    // and queued before the oldest is written. Without parallel work the window is one block,
    // prepared and written in turn.
    const int window = parallel ? 2 * m_threadCount : 1;
    if (parallel && !m_pool)
        m_pool = std::make_unique<QThreadPool>();
    struct Slot {
        // A block and, in parallel mode, the future that is ready once the pool has prepared it.
        PreparedBlock block;
        std::future<void> done;
    };
    std::deque<Slot> slots;
    // Written blocks are kept for reuse, so their buffers need not be allocated again.
    std::vector<PreparedBlock> spare;
    // Whatever ends the loop, no task may outlive the blocks it works on.
    struct Drain {
        std::deque<Slot> &slots;
        ~Drain()
        {
            for (Slot &s : slots)
                if (s.done.valid())
                    s.done.wait();
        }
    } drain{slots};

    qint64 done = 0;
    qint64 read = 0;
    // The outer loop ends once every byte has been written; the inner loop refills the window
    // while bytes are still unread.
    while (done < m_entry.size) {
        while (read < m_entry.size && int(slots.size()) < window) {
            Slot slot;
            if (!spare.empty()) {
                slot.block = std::move(spare.back());
                spare.pop_back();
            }
            PreparedBlock &b = slot.block;
            const int n = int(qMin<qint64>(blockSize, m_entry.size - read));
            b.sourcePos = read;
            b.sourceSize = n;
            // The source buffer only grows; a short last block uses its first n bytes.
            if (b.source.size() < n)
                b.source.resize(n);
            // The payload is sized to bufferSize, the room given to the compressor.
            b.payload.resize(bufferSize());
            // A short read, as when a file shrinks while being added, stops the entry with an
            // error.
            if (source.read(b.source.data(), n) != n)
                throw EArchiver(fmt(m_messages->CannotOpenFile, {source.fileName()}));
            read += n;
            if (parallel) {
                auto promise = std::make_shared<std::promise<void>>();
                slot.done = promise->get_future();
                // The slot is moved into the deque before the task takes its address: push_back on
                // a std::deque keeps references to existing elements valid, and the front is
                // removed only after its future has been waited on, so target stays valid while
                // the task runs.
                slots.push_back(std::move(slot));
                PreparedBlock *target = &slots.back().block;
                m_pool->setMaxThreadCount(m_threadCount);
                m_pool->start([this, target, promise] {
                    try {
                        prepareBlock(*target, true);
                        promise->set_value();
                    } catch (...) {
                        promise->set_exception(std::current_exception());
                    }
                });
            } else {
                prepareBlock(b, compress);
                slots.push_back(std::move(slot));
            }
        }
        Slot &head = slots.front();
        // get waits for the oldest block and rethrows any exception its task stored.
        if (head.done.valid())
            head.done.get();
        writePreparedBlock(head.block);
        done += head.block.sourceSize;
        // The written block's buffers go back to the spare list for the next read.
        spare.push_back(std::move(head.block));
        slots.pop_front();
    }
}

// ---------------------------------------------------------------- segments

qint64 TCustomArchiver::availableSpace(const QString &path)
{
    // Returns the bytes still allowed in the current segment: free disk space less a 64 KiB
    // reserve, the room left under m_maxSegmentSize and the 32-bit offset limit each cap it, and
    // -1 from the disk or the segment limit means it is not limited. With 1,000,000 bytes free, a
    // 500,000-byte limit and an empty file, min(934,464, 500,000) gives 500,000.
    const QString target = path.isEmpty() ? m_fileName : path;
    qint64 avail = -1;
    const qint64 current = m_file ? stream().size() : 0;
    if (m_checkDiskSpace) {
        const qint64 free = m_disks->freeSpace(target);
        // A negative free space means it could not be measured, and the disk then sets no limit.
        if (free >= 0)
            avail = free > kMaxOffset ? kMaxOffset : qMax<qint64>(0, free - 65536);
    }
    if (m_maxSegmentSize > 0) {
        const qint64 room = m_maxSegmentSize - current;
        if (avail == -1 || avail >= room)
            avail = room;
    }
    // Any value below -1 is folded to -1, after which only the offset limit applies.
    if (avail < -1)
        avail = -1;
    // No segment may grow past what its 32-bit offsets reach.
    const qint64 hard = kMaxOffset - current;
    if (avail == -1 || avail > hard)
        avail = hard;
    return avail;
}

bool TCustomArchiver::hasEnoughSpace(const QString &path)
{
    const qint64 avail = availableSpace(path);
    // Enough room means room that is not limited, at least m_minFreeSpace, or room for a full
    // segment when segments are limited.
    return avail == -1 || avail >= m_minFreeSpace ||
           (m_maxSegmentSize > 0 && avail >= m_maxSegmentSize);
}

bool TCustomArchiver::checkSegmentSpace(qint64 bytes)
{
    // No new segment while a segment is being changed, when spanning is off, or when no file is
    // open.
    if (hasActivity(acChangingSegment) || m_options.has(oNoSpanning) || !m_file)
        return false;
    // Writing within bytes the file already holds needs no new room.
    if (stream().pos() + bytes <= stream().size())
        return false;
    const qint64 avail = availableSpace();
    // Only a room that is known and too small starts a new segment, and the true result tells the
    // caller so.
    if (avail >= 0 && avail < bytes) {
        newSegment();
        return true;
    }
    return false;
}

void TCustomArchiver::newSegment()
{
    ActivityScope changing(*this, acChangingSegment);
    // An entry that already has data in this segment is rewritten with the part written so far
    // before the segment is closed, and the header is marked as no longer the last.
    if (hasActivity(acWritingData) && m_entry.partStored > 0) {
        m_header.endOfData = qint32(stream().pos());
        stream().seek(m_entry.entryOffset);
        writeFileEntry();
    }
    m_header.flags &= quint8(~hfLastSegment);
    writeHeader();
    closeArchiveStream();
    m_finishedSegment = m_fileName;
    // Segment numbers are 16-bit, so 65,535 is the last one allowed.
    if (m_header.segmentNumber == 0xFFFF)
        throw EArchiver(fmt(messages().FileTooLarge, {m_fileName}));
    ++m_header.segmentNumber;
    m_header.segmentSize = 0;
    m_header.segmentStored = 0;
    // Timing is paused while the user may be asked for a disk or a folder, so the wait is left out
    // of the measured time.
    pauseTiming();
    setSegmentFileName(segmentFileName(m_header.segmentNumber));
    if (!m_drive.isEmpty())
        needNewDisk();
    else if (!hasEnoughSpace())
        askNewPlace();
    resumeTiming();
    createNextSegment();
    if (onSegmentChanged)
        onSegmentChanged();
}

void TCustomArchiver::createNextSegment()
{
    // Starts the file for the current segment number, removing any file already under that name.
    // The per-segment count restarts and the data ends right after the header; an entry being
    // written is repeated at the start with its part counters at zero, so its data goes on here.
    closeArchiveStream();
    setSegmentFileName(segmentFileName(m_header.segmentNumber));
    if (QFileInfo::exists(m_fileName))
        QFile::remove(m_fileName);
    m_header.segmentFileCount = 0;
    m_header.flags |= hfLastSegment;
    m_header.endOfData = m_header.size();
    createArchiveFile();
    if (hasActivity(acWritingData)) {
        m_entry.partSize = 0;
        m_entry.partStored = 0;
        writeFileEntry();
    }
}

void TCustomArchiver::askNewPlace()
{
    QString previous;
    // Asks until a folder with enough space is given. A handler that returns nothing, or the same
    // place as in the previous round, aborts, so a handler with nothing new to offer does not loop
    // forever; without a handler a message and a folder dialog are shown, and cancelling aborts.
    for (;;) {
        QString place = m_nameParts.drive + m_nameParts.folder;
        if (onNeedNewFolder) {
            onNeedNewFolder(m_header.segmentNumber, place);
            if (place.isEmpty() || place == previous)
                throw EAbort();
            previous = place;
        } else {
            messageDlg(fmt(messages().SelectNewPlace, {m_header.segmentNumber, m_nameParts.base}),
                       TMsgDlgType::mtInformation, mbOK);
            if (!askDirectory(messages().SelectADirectory, place))
                throw EAbort();
        }
        const ArchiveNameParts parts = ArchivePath::parse(ArchivePath::includeTrailingSeparator(place));
        m_nameParts.drive = parts.drive;
        m_nameParts.folder = parts.folder;
        setSegmentFileName(segmentFileName(m_header.segmentNumber));
        if (hasEnoughSpace())
            return;
        messageDlg(fmt(messages().NotEnoughFreeSpaceOn, {place}), TMsgDlgType::mtWarning, mbOK);
    }
}

void TCustomArchiver::needNewDisk()
{
    // Waits for a disk that may take the next segment, then switches to it. A disk with a volume
    // serial is taken when the serial differs from the one seen on entry; without a serial, it is
    // taken unless the segment just finished is found on it with the same date and size. Segment 1
    // takes any disk.
    const int segment = m_header.segmentNumber;
    QString drive = m_drive;
    // The disk now in the drive, and the segment just written on it: the next
    // segment must go to another disk.
    const QString noted = m_disks->volumeSerial(drive);
    const QString finished = m_finishedSegment;
    const double finishedDate = finished.isEmpty() ? 0 : FileSystem::fileDate(finished);
    const qint64 finishedSize = finished.isEmpty() ? -1 : FileSystem::fileSize(finished);
    bool firstPass = true;
    for (;;) {
        // The first disk is taken as it is, unless it is to be emptied too.
        const bool ask = !firstPass || segment > 1 || m_options.has(oEraseFirstDisk);
        const bool again = !firstPass;
        firstPass = false;
        if (ask) {
            // A disk refused: the prompt comes back with a sound.
            if (again)
                m_dialogs->beep();
            QString answer = drive;
            if (onNeedNewDisk) {
                onNeedNewDisk(segment, answer);
            } else {
                pauseTiming();
                const bool ok = m_dialogs->inputQuery(m_messages->SystemMessage,
                                                      fmt(messages().InsertNewDisk, {segment, drive}), answer);
                resumeTiming();
                if (!ok)
                    throw EAbort();
            }
            // pickDrive turns the answer into the drive to use, given the current one.
            drive = pickDrive(answer, drive);
        }
        // With no disk in the drive, the loop asks again.
        if (!m_disks->diskInDrive(drive))
            continue;
        const QString serial = m_disks->volumeSerial(drive);
        bool accepted;
        if (!serial.isEmpty()) {
            accepted = segment == 1 || serial != noted;
        } else {
            const QString there = onDrive(finished, drive);
            accepted = finished.isEmpty() || !QFileInfo::exists(there) ||
                       FileSystem::fileDate(there) != finishedDate || FileSystem::fileSize(there) != finishedSize;
        }
        // A disk is taken only when it is accepted and prepareDisk finds enough space on it;
        // otherwise the prompt comes back with a beep.
        if (accepted && prepareDisk(drive))
            break;
    }
    switchDrive(drive);
    m_finishedSegment.clear();
}

bool TCustomArchiver::prepareDisk(const QString &drive)
{
    try {
        // A disk is erased only when it is removable and oEraseNewDisk is set, and for the first
        // segment only with oEraseFirstDisk as well.
        if (!m_disks->removableDrive(drive).isEmpty() && m_options.has(oEraseNewDisk) &&
            (m_header.segmentNumber > 1 || m_options.has(oEraseFirstDisk)))
            emptyDisk(drive);
        if (hasEnoughSpace(onDrive(m_fileName, drive)))
            return true;
        // OK tries another disk; any other answer aborts.
        if (messageDlg(fmt(messages().NotEnoughFreeSpaceOn, {drive}), TMsgDlgType::mtWarning, mbOK | mbCancel) !=
            mrOk)
            throw EAbort();
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &) {
        return false;
    }
}

void TCustomArchiver::emptyDisk(const QString &drive)
{
    if (m_disks->removableDrive(drive).isEmpty())
        return;
    // A disk with nothing on it is left as it is.
    if (FileSystem::folderSize(drive, QStringLiteral("*.*"), m_options.has(oRecurseFolders)) <= 0)
        return;
    if (m_options.has(oConfirmFileDeletion)) {
        const int answer = messageDlg(fmt(messages().ConfirmFileDeletion, {drive}), TMsgDlgType::mtConfirmation,
                                      mbYes | mbNo | mbCancel);
        // No keeps the disk's files, while Cancel or any other answer aborts.
        if (answer == mrNo)
            return;
        if (answer != mrYes)
            throw EAbort();
    }
    // A handler, when set, does the clearing instead.
    if (onClearDisk)
        onClearDisk(drive);
    else
        clearDisk(drive);
}

bool TCustomArchiver::clearDisk(const QString &drive)
{
    // Only ever the whole of a removable disk, from its mount folder down.
    const QString root = m_disks->removableDrive(drive);
    if (root.isEmpty())
        return true;
    return FileSystem::clearFolder(root);
}

void TCustomArchiver::updateHeaderTotals()
{
    // For a modified segmented archive, writes the archive-wide totals into the first segment's
    // header, since new files change them while being written to a later segment. With
    // oOpenSingleSegment the current header is rewritten instead, and any failure is ignored,
    // leaving the totals as they were.
    if (!isSegmented() || !m_modified || m_options.has(oDoNotUpdateFirstSegment))
        return;
    try {
        // The current header is copied because the totals are read from it after openSegment.
        const TArchiveHeader kept = m_header;
        if (!m_options.has(oOpenSingleSegment))
            openSegment(1);
        m_header.archiveFileCount = kept.archiveFileCount;
        m_header.archiveSize = kept.archiveSize;
        m_header.archiveStored = kept.archiveStored;
        writeHeader();
    } catch (const Exception &) {
    }
}

void TCustomArchiver::doBeforeClose()
{
    // The totals reach the first segment before the base class closes the archive.
    updateHeaderTotals();
    TCustomExtractor::doBeforeClose();
}

// ---------------------------------------------------------------- solid archives

void TCustomArchiver::closeSolidArchive()
{
    // Ends work on an unpacked copy of a solid archive: the saved settings and name are restored,
    // and the copy file is removed on every way out. If the copy's date still equals
    // m_solidCopyDate, nothing is repacked; otherwise the whole copy is added as one file to a new
    // solid archive.
    if (m_solidCopyName.isEmpty())
        return;
    const QByteArray comment = m_header.comment;
    closeArchiveStream();
    m_maxSegmentSize = m_savedMaxSegmentSize;
    m_options = m_savedOptions;
    const QString copy = m_solidCopyName;
    m_solidCopyName.clear();
    struct RemoveCopy {
        QString name;
        ~RemoveCopy() { QFile::remove(name); }
    } removeCopy{copy};
    // While the working name is still the original one, there is nothing to repack.
    if (m_fileName == m_savedFileName)
        return;
    setFileNameRaw(m_savedFileName);
    const QDateTime copyDate = QFileInfo(copy).lastModified();
    if (m_solidCopyDate.isValid() && copyDate == m_solidCopyDate)
        return;
    // Marks the repack, so doAddFile asks nothing and shows no messages for each file.
    ActivityScope repacking(*this, acRepackingSolid);
    // The new archive is packed beside the old one and takes its place only
    // when complete, so a failed repack loses nothing.
    const QString finalName = m_fileName;
    const QString tempName = ArchivePath::folderPart(finalName) + u'~' + ArchivePath::bareName(finalName);
    QFile::remove(tempName);
    setFileNameRaw(tempName);
    try {
        createArchive();
        m_header.flags |= hfSolid;
        // The old comment is carried over, and the end of the data moves past the header that now
        // holds it.
        m_header.comment = comment;
        m_header.endOfData = m_header.size();
        writeHeader();
        m_modified = false;
        {
            OperationScope op(*this, OperationKind::Adding);
            displayMessage(messages().CompressingSolidArchive);
            addToLog(messages().CompressingSolidArchive);
            doAddFile(copy);
            updateHeaderTotals();
        }
        closeArchiveStream();
        if (!commitArchive(tempName, finalName))
            throw EArchiver(fmt(messages().CouldNotRenameArchive, {tempName, finalName}));
    } catch (...) {
        closeArchiveStream();
        QFile::remove(tempName);
        setFileNameRaw(finalName);
        throw;
    }
    setFileNameRaw(finalName);
}

// ---------------------------------------------------------------- deleting

void TCustomArchiver::doDeleteFiles()
{
    // Rebuilds the archive without the entries a handler accepts for deletion. Entries are read in
    // order and kept ones copied as stored into a sibling archiver, which is then moved over the
    // original; folder entries are kept without asking, and segmented archives are refused.
    if (!onDeleteFile && !onDeleteFileByIndex)
        throw EArchiver(messages().DeleteFileEventNeeded);
    OperationScope op(*this, OperationKind::Deleting);
    ensureOpen();
    checkReadOnly();
    if (isSegmented())
        throw EArchiver(messages().UnableToDeleteFiles);
    openSegment(1);
    // Progress runs over stored bytes, since deleting copies blocks without unpacking them.
    m_total = m_totalStored;

    std::unique_ptr<TCustomArchiver> copy = createSibling();
    copy->setDialogs(m_dialogs);
    copy->m_disks = m_disks;
    copy->m_options = m_options;
    // File directory upkeep, enumeration, key entry, solid packing and spanning are all turned off
    // for the copy.
    copy->m_options -= oMaintainFileDirectory;
    copy->m_options -= oEnumerateAfterOpen;
    copy->m_options -= oCrypt;
    copy->m_options -= oCreateSolidArchives;
    copy->m_options += oNoSpanning;
    copy->onGetSignature = onGetSignature;
    copy->m_sfxGenerator = m_sfxGenerator; // the rebuilt archive keeps its stub
    copy->m_messages->assign(*m_messages);
    const qint64 archiveSize = stream().size();
    const qint64 free = m_disks->freeSpace(m_fileName);
    // The rebuilt archive goes beside the original when the disk has more free space than the
    // archive's size, or when free space is unknown; otherwise it is built in a temporary place
    // and copied back.
    const bool sameFolder = free < 0 || free > archiveSize;
    QString copyName;
    if (sameFolder) {
        copyName = ArchivePath::folderPart(m_fileName) + u'~' + ArchivePath::bareName(m_fileName);
        QFile::remove(copyName);
        copy->setFileNameRaw(copyName);
        copy->doOpen();
    } else {
        copy->setFileNameRaw(getTempArchiveName());
        copy->m_checkDiskSpace = false;
        copy->doOpen();
        copyName = copy->m_fileName;
    }
    try {
        displayMessage(messages().DeletingFiles);
        checkHeader();
        // The copy keeps the original header's flags, comment and identifier, with every total
        // starting from zero.
        TArchiveHeader h = m_header;
        h.archiveFileCount = 0;
        h.archiveSize = 0;
        h.archiveStored = 0;
        h.segmentFileCount = 0;
        h.segmentSize = 0;
        h.segmentStored = 0;
        h.endOfData = h.size();
        copy->m_header = h;
        copy->writeHeader();
        int index = 0;
        while (!atEndOfSegmentData()) {
            displayMessage(messages().DeletingFiles);
            readFileEntry();
            if (m_entry.isFolder()) {
                copy->m_entry = m_entry;
                copy->stream().seek(copy->m_header.endOfData);
                copy->writeFileEntry();
                copy->m_header.endOfData = qint32(copy->stream().pos());
                ++copy->m_header.archiveFileCount;
                ++copy->m_header.segmentFileCount;
                stream().seek(stream().pos() + m_entry.partStored);
            } else {
                // When both handlers are set, both are asked, and the second sees and may change
                // the first one's answer.
                bool accept = false;
                if (onDeleteFile)
                    onDeleteFile(m_entry, accept);
                if (onDeleteFileByIndex)
                    onDeleteFileByIndex(index, accept);
                if (accept) {
                    displayMessage(fmt(messages().DeleteFile, {m_entry.bareName()}));
                    addToLog(fmt(messages().DeleteFile, {m_entry.fileName()}));
                    // A deleted entry's blocks are skipped by seeking past its stored part.
                    stream().seek(stream().pos() + m_entry.partStored);
                    m_bytesDone += m_entry.partStored;
                    updateProgress();
                } else {
                    displayMessage(messages().DeletingFiles);
                    copyKeptEntry(*copy);
                }
            }
            // index counts every entry read, folder entries included.
            ++index;
        }
        // The final header, holding the totals of the kept entries.
        copy->writeHeader();
        closeArchiveStream();
        copy->doClose();
        if (!sameFolder) {
            displayMessage(messages().CopyingArchive);
            addToLog(messages().CopyingArchive);
            if (!copyArchiveFile(copyName, m_fileName, true, false))
                throw EArchiver(messages().CouldNotCopyArchive);
            QFile::remove(copyName);
        } else if (!FileSystem::replaceFile(copyName, m_fileName)) {
            throw EArchiver(fmt(messages().CouldNotRenameArchive, {copyName, m_fileName}));
        }
        m_modified = true;
        // The rebuilt archive is opened again, and the stored total is taken from its header.
        openArchiveFile();
        m_totalStored = m_header.archiveStored;
    } catch (...) {
        copy->closeArchiveStream();
        QFile::remove(copyName);
        // The original is reopened if its stream was already closed; a failure there is ignored,
        // so the first error is the one passed on.
        if (!m_file) {
            try {
                openArchiveFile();
            } catch (const Exception &) {
            }
        }
        throw;
    }
    if (m_options.has(oMaintainFileDirectory))
        doEnumerateFiles();
}

void TCustomArchiver::copyKeptEntry(TCustomArchiver &copy)
{
    // Copies one entry and its blocks as they are stored, without unpacking or decrypting, and
    // adds them to the copy's totals. Each block header is checked: a length past the buffer size
    // or past what is left of the entry's part marks the archive as damaged.
    copy.m_entry = m_entry;
    copy.stream().seek(copy.m_header.endOfData);
    copy.writeFileEntry();
    const int capacity = bufferSize();
    qint64 sum = 0;
    while (sum < m_entry.partStored) {
        const qint32 stored = stream().readInt32();
        const qint32 check = stream().readInt32();
        // The smallest 32-bit value has no positive counterpart, so it cannot be negated into a
        // length.
        if (stored == std::numeric_limits<qint32>::min())
            damaged();
        const int length = stored < 0 ? -stored : stored;
        // With partStored 100 and 90 bytes already copied, a block's length plus its header must
        // fit in the remaining 10 bytes.
        if (length > capacity || length + kBlockHeaderSize > m_entry.partStored - sum)
            damaged();
        if (m_buffer1.size() < length)
            m_buffer1.resize(length);
        stream().readRaw(m_buffer1.data(), length);
        copy.stream().writeInt32(stored);
        copy.stream().writeInt32(check);
        copy.stream().writeRaw(m_buffer1.constData(), length);
        sum += length + kBlockHeaderSize;
        // Progress advances by stored bytes, matching the total taken from the stored size.
        m_bytesDone += length + kBlockHeaderSize;
        updateProgress();
    }
    TArchiveHeader &h = copy.m_header;
    h.endOfData = qint32(copy.stream().pos());
    ++h.archiveFileCount;
    ++h.segmentFileCount;
    h.archiveSize += m_entry.size;
    h.segmentSize += m_entry.partSize;
    h.archiveStored += m_entry.storedTotal;
    h.segmentStored += m_entry.partStored;
}

} // namespace archive
