/*
 * Reads archives: lists their entries, extracts them to a folder and follows an archive across its
 * segment files. extractFiles and enumerateFiles open the first segment and read entry after
 * entry, and when a segment's data ends, checkEndOfSegment opens the next one. extractFile decides
 * from the restore action whether an entry is written. It fills a temporary file through
 * readFileData, which checks, decrypts and uncompresses each block, and only then puts that file
 * in the destination's place. skipFileData moves past an entry's data, across segments if needed.
 * openSegment and openLastSegment find segment files by asking for disks or file names. A solid
 * archive is unpacked to a temporary copy, which is then worked on instead. m_entry and m_header
 * always describe the entry and segment just read, so callers copy them before reading further.
 */
#include "archive/TCustomExtractor.h"

#include "archive/BlockChecksum.h"
#include "archive/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>
#include <limits>

namespace archive {

TCustomExtractor::TCustomExtractor(IArchiveDialogs *dialogs) : TArchiverRoot(dialogs)
{
    // unsafeName and messages() cast m_messages to the extractor's message type, so it must hold
    // one before the dialog texts are filled.
    m_messages = std::make_unique<TExtrMessages>();
    m_messages->updateDialogTexts();
}

// The base settings are always copied; the extract path and restore action are copied only when
// the target is an extractor too.
void TCustomExtractor::assignTo(TArchiverRoot &other) const
{
    TArchiverRoot::assignTo(other);
    if (auto *extractor = dynamic_cast<TCustomExtractor *>(&other)) {
        extractor->m_extractPath = m_extractPath;
        extractor->m_restoreAction = m_restoreAction;
    }
}

// Without a handler the block is copied unchanged: it fails when srcSize exceeds the room in
// destSize, and otherwise destSize becomes srcSize (100 bytes into a 4096-byte buffer leaves
// destSize at 100).
bool TCustomExtractor::uncompressBlock(char *dest, int &destSize, int srcSize, const char *src)
{
    if (onUncompressBlock)
        return onUncompressBlock(dest, destSize, src, srcSize);
    if (srcSize > destSize)
        return false;
    std::memcpy(dest, src, size_t(srcSize));
    destSize = srcSize;
    return true;
}

// The default keeps the bytes as they are and reports the whole length as payload. A handler may
// lower destSize, and readFileData treats a result below 0 or above length as a bad key.
void TCustomExtractor::decryptBlock(char *buffer, int length, int &destSize)
{
    destSize = length;
    if (onDecryptBlock)
        onDecryptBlock(buffer, buffer, destSize, length);
}

// This always throws. getDestinationPath relies on that when it uses the path components right
// after the check that calls it.
void TCustomExtractor::unsafeName(const QString &storedName) const
{
    throw EArchiver(fmt(static_cast<const TExtrMessages &>(*m_messages).UnsafeName, {storedName}));
}

// ---------------------------------------------------------------- public

void TCustomExtractor::extractFiles()
{
    if (checkBusy())
        return;
    doExtractFiles();
}

void TCustomExtractor::enumerateFiles()
{
    if (checkBusy())
        return;
    doEnumerateFiles();
}

// The "yes to all" answer is cleared only when an outermost operation starts, so nested operations
// keep it.
void TCustomExtractor::startOperation()
{
    if (m_nesting == 0)
        m_overwriteYesToAll = false;
    TArchiverRoot::startOperation();
}

void TCustomExtractor::doExtractFiles()
{
    // The path is checked before anything is opened, so a missing path fails without touching the
    // archive.
    if (m_extractPath.isEmpty())
        throw EArchiver(messages().NeedExtractPath);
    OperationScope op(*this, OperationKind::Extracting);
    ensureOpen();
    // The progress total is the stored size of the whole archive, headers and blocks included.
    m_total = m_totalStored;
    openFirstSegment();
    checkHeader();
    int index = 0;
    for (;;) {
        // At the end of a segment's data the loop stops on the last segment, in single-segment
        // mode, or when no next segment opens. Otherwise it goes on with the next segment.
        if (atEndOfSegmentData()) {
            if ((m_header.flags & hfLastSegment) || m_options.has(oOpenSingleSegment) ||
                !checkEndOfSegment())
                break;
            continue;
        }
        readFileEntry();
        // This is a copy, because later reads such as skipFileData and segment changes overwrite
        // m_entry.
        const TFileEntry entry = m_entry;
        QString folder;
        try {
            folder = getDestinationPath(entry);
        } catch (const EArchiver &e) {
            // An entry with an unsafe name still takes an index, so indexes stay in step with the
            // archive's order. Its data is skipped so reading resumes at the next entry.
            ++index;
            if (!handleError(e))
                stopAfter(e);
            skipFileData(entry.entryOffset);
            continue;
        }
        bool accept = true;
        if (onExtractFile)
            onExtractFile(entry, folder, accept);
        if (onExtractFileByIndex)
            onExtractFileByIndex(index, folder, accept);
        ++index;
        if (accept)
            extractFile(entry, ArchivePath::includeTrailingSeparator(folder) + entry.bareName());
        else
            skipFileData(entry.entryOffset);
    }
}

void TCustomExtractor::doEnumerateFiles()
{
    // Unlike extraction, listing resets the done bytes and rebuilds the file list. Every entry is
    // added to the list, and its data is skipped.
    OperationScope op(*this, OperationKind::Listing);
    ensureOpen();
    m_total = m_totalStored;
    m_bytesDone = 0;
    openFirstSegment();
    checkHeader();
    clearFileList();
    displayMessage(messages().LoadingArchiveContent);
    addToLog(messages().LoadingArchiveContent);
    for (;;) {
        if (atEndOfSegmentData()) {
            if ((m_header.flags & hfLastSegment) || m_options.has(oOpenSingleSegment) ||
                !checkEndOfSegment())
                break;
            continue;
        }
        readFileEntry();
        const TFileEntry entry = m_entry;
        addToFileList(entry);
        skipFileData(entry.entryOffset);
        // Folder entries reach onEnumeration only when oShowEmptyFolders is set.
        if (onEnumeration && (!entry.isFolder() || m_options.has(oShowEmptyFolders)))
            onEnumeration(entry);
    }
}

// ---------------------------------------------------------------- destinations

QString TCustomExtractor::getDestinationPath(const TFileEntry &entry)
{
    const QString stored = entry.fileName();
    // Only the bare names of file entries are checked; folder entries pass here and face the
    // component check below.
    if (!entry.isFolder() && !ArchivePath::isSafeFileName(entry.bareName()))
        unsafeName(stored);
    const QString base = QDir::cleanPath(QDir(m_extractPath).absolutePath());
    // Without oRestorePath every entry lands straight in the extraction folder, and its stored
    // folders are dropped.
    if (!m_options.has(oRestorePath))
        return base;
    const auto components = ArchivePath::safeComponents(ArchivePath::folderPart(stored));
    // Any unsafe component refuses the whole entry. Safe components, for example docs and img,
    // give base + "/docs/img".
    if (!components)
        unsafeName(stored);
    if (components->isEmpty())
        return base;
    return base + u'/' + components->join(u'/');
}

QString TCustomExtractor::writeRoot() const
{
    // Files are written under the staging path when one is set, and under the extraction path
    // otherwise.
    return QDir::cleanPath(QDir(m_stagingPath.isEmpty() ? m_extractPath : m_stagingPath).absolutePath());
}

QString TCustomExtractor::stagedName(const QString &destination) const
{
    // Without staging, the destination is written where it is.
    if (m_stagingPath.isEmpty())
        return destination;
    // The folder part moves; the bare name (also the "." of a folder entry) stays.
    const QString base = QDir::cleanPath(QDir(m_extractPath).absolutePath());
    // For example, with base /x and staging root /s, the destination /x/a/b.txt becomes
    // /s/a/b.txt.
    const QString folder = QDir::cleanPath(ArchivePath::folderPart(destination));
    const QString name = ArchivePath::bareName(destination);
    if (folder == base)
        return writeRoot() + u'/' + name;
    // The check is made against base plus a separator, so /xy is not taken to lie below /x.
    // Destinations outside the base come back unchanged.
    if (!folder.startsWith(base + u'/'))
        return destination;
    return writeRoot() + folder.mid(base.size()) + u'/' + name;
}

void TCustomExtractor::prepareFolder(const QString &folder, const QString &storedName)
{
    const QString base = writeRoot();
    const QString target = QDir::cleanPath(folder);
    // Only folders below the write root are checked component by component. A folder outside it is
    // created without this check.
    if (target.startsWith(base + u'/')) {
        // Nothing below the extraction folder may be a link that leads elsewhere.
        QString path = base;
        for (const QString &part : target.mid(base.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
            path += u'/' + part;
            const QFileInfo info(path);
            if (info.isSymLink())
                unsafeName(storedName);
            if (info.exists() && !info.isDir())
                throw EArchiver(fmt(m_messages->CannotCreateFile, {path}));
        }
    }
    // This creates every missing folder along the path; folder entries also go through here.
    if (!FileSystem::forceFolder(target))
        throw Exception(m_messages->CannotCreateDir);
}

bool TCustomExtractor::askOverwrite(const QString &destination)
{
    if (m_overwriteYesToAll)
        return true;
    // Timing is paused so the time spent on the dialog does not count toward the operation.
    pauseTiming();
    const int answer = m_dialogs->confirmOverwrite(
        ArchivePath::shortenPath(destination, 50),
        sizeAndDate(double(FileSystem::fileSize(destination)), FileSystem::fileDate(destination)),
        ArchivePath::shortenPath(m_entry.fileName(), 50), sizeAndDate(m_entry.size, m_entry.date));
    resumeTiming();
    // Cancel aborts the whole operation. Yes to all is remembered until the next outermost
    // operation starts.
    if (answer == idCancel)
        throw EAbort();
    if (answer == idYesToAll)
        m_overwriteYesToAll = true;
    return answer == idYes || answer == idYesToAll;
}

// ---------------------------------------------------------------- extraction

void TCustomExtractor::extractFile(const TFileEntry &entry, const QString &target)
{
    // The decision looks at the target; the bytes go to the staged place.
    const QString destination = stagedName(target);
    // The folder comes from the staged name, so the temporary file is made where the bytes will
    // end up.
    const QString folder = ArchivePath::folderPart(destination);
    const QFileInfo destInfo(target);
    // Folder entries never count as existing. A symbolic link whose target is missing does count,
    // because exists() follows the link and isSymLink() does not.
    const bool exists = !entry.isFolder() && (destInfo.exists() || destInfo.isSymLink());
    bool go = true;
    if (exists) {
        switch (m_restoreAction) {
        case TRestoreAction::raSkip:
            go = false;
            break;
        case TRestoreAction::raUpdate:
        case TRestoreAction::raUpdateExisting:
            // Only a strictly newer entry date replaces the existing file.
            go = FileSystem::fileDate(target) < entry.date;
            break;
        case TRestoreAction::raAsk:
            go = askOverwrite(target);
            break;
        case TRestoreAction::raOverwrite:
        case TRestoreAction::raExistingOnly:
            break;
        }
    } else if (m_restoreAction == TRestoreAction::raExistingOnly ||
               m_restoreAction == TRestoreAction::raUpdateExisting) {
        go = false;
    }
    if (!go) {
        // Skipped data is still read past, so the stream stands at the next entry.
        skipFileData(entry.entryOffset);
        return;
    }
    const QString bare = ArchivePath::bareName(destination);
    // While a solid archive is unpacked, a general message is shown instead of one line per file.
    if (hasActivity(acUnpackingSolid)) {
        displayMessage(messages().UncompressingSolidArchive);
        addToLog(messages().UncompressingSolidArchive);
    } else {
        displayMessage(fmt(messages().ExtractingFile, {bare, entry.size}));
        addToLog(target);
    }
    // The byte count is restored on failure because skipFileData counts this entry's stored bytes
    // again.
    const double noted = m_bytesDone;
    QString temp;
    try {
        prepareFolder(folder, entry.fileName());
        // A folder entry ends here: its folder is made, and no file count or segment check
        // follows.
        if (entry.isFolder())
            return;
        // Written beside the destination under a name of its own; it takes
        // the destination's place only when all of it has been checked.
        QFile out;
        // NewOnly never opens an existing file, so up to 100 random names are tried, each ".~mmm"
        // followed by 8 hex digits and ".tmp".
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = folder + QStringLiteral(".~mmm%1.tmp")
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            out.setFileName(temp);
            if (out.open(QIODevice::ReadWrite | QIODevice::NewOnly))
                break;
            temp.clear();
        }
        if (temp.isEmpty())
            throw EArchiver(fmt(m_messages->CannotCreateFile, {destination}));
        // The path is staged when stagedName moved it away from the target.
        const bool staged = destination != target;
        // A part that starts past offset 0 continues a file begun in an earlier segment. The bytes
        // already extracted are copied into the temporary file first, and readFileData then seeks
        // to partStart (say 5000) to append the rest.
        const bool continuing = (staged ? QFileInfo::exists(destination) : exists) &&
                                (entry.partStart != 0 || m_options.has(oOpenSingleSegment));
        if (continuing) {
            QFile old(destination);
            if (!old.open(QIODevice::ReadOnly))
                throw EArchiver(fmt(m_messages->CannotOpenFile, {destination}));
            QByteArray piece(65536, Qt::Uninitialized);
            qint64 n;
            while ((n = old.read(piece.data(), piece.size())) > 0)
                if (out.write(piece.constData(), n) != n)
                    throw EArchiver(fmt(m_messages->CannotWriteFile, {destination}));
        }
        readFileData(out);
        // The size is checked only for a file written here in one go, with all of its parts read:
        // the file must hold exactly the entry's size.
        if (!continuing && m_entry.isComplete() && !m_options.has(oOpenSingleSegment) &&
            out.size() != m_entry.size)
            damaged();
        // Flushing before close makes a failed write surface as an error here.
        if (!out.flush())
            throw EArchiver(fmt(m_messages->CannotWriteFile, {destination}));
        out.close();
        // Date and attributes are set on the temporary file, so the destination gets them when the
        // file takes its place.
        FileSystem::setFileDate(temp, m_entry.date);
        FileSystem::applyAttributes(temp, m_entry.attributes);
        // A folder standing at the destination, or a failed replace, is an error. Clearing temp
        // afterwards keeps the handlers below from deleting the file that now sits in place.
        if (QFileInfo(destination).isDir() || !FileSystem::replaceFile(temp, destination))
            throw EArchiver(fmt(m_messages->CannotCreateFile, {destination}));
        temp.clear();
        ++m_filesDone;
        if (onFileExtracted)
            onFileExtracted(m_entry, ArchivePath::folderPart(target));
        // If this entry ended the segment's data, the next segment opens now.
        checkEndOfSegment();
    } catch (const EAbort &) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        throw;
    } catch (const Exception &e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        if (!handleError(e))
            stopAfter(e);
        m_bytesDone = noted;
        skipFileData(m_entry.entryOffset);
    }
}

void TCustomExtractor::readFileData(QFileDevice &out)
{
    ActivityScope reading(*this, acReadingData);
    // An empty file gets no seek and no blocks.
    if (m_entry.size == 0)
        return;
    // Buffers grow to what the blocks need, so a header that declares huge
    // blocks costs nothing until such a block really comes.
    const int capacity = bufferSize();
    // Writing starts at the part's offset, so a continuation lands after the bytes copied in from
    // the earlier part.
    qint64 outPos = m_entry.partStart;
    if (!out.seek(outPos))
        throw EArchiver(fmt(m_messages->CannotWriteFile, {out.fileName()}));
    struct Block {
        bool compressed;
        quint32 check;
        int length;
        int payload;
    };
    // The outer loop runs once per part of the file in successive segments; the inner loop walks
    // the blocks of one part.
    for (;;) {
        qint64 sum = 0;
        while (sum < m_entry.partStored) {
            // Up to four blocks are read and their checks computed together.
            Block blocks[4];
            int count = 0;
            qint64 batch = 0;
            while (count < 4 && sum + batch < m_entry.partStored) {
                // A block header holds a signed length, negative for a block stored uncompressed,
                // and then the check. The minimum value is refused because its negation overflows.
                const qint32 stored = stream().readInt32();
                const auto check = quint32(stream().readInt32());
                if (stored == std::numeric_limits<qint32>::min())
                    damaged();
                const int length = stored < 0 ? -stored : stored;
                // A block must fit the buffers and lie wholly within what remains of the part.
                // With partStored 1000 and 900 bytes already used, a block longer than 100 minus
                // kBlockHeaderSize is damaged.
                if (length > capacity || length + kBlockHeaderSize > m_entry.partStored - sum - batch)
                    damaged();
                // Each of the four read buffers only ever grows and is kept for later entries.
                if (m_readBuffers[count].size() < length)
                    m_readBuffers[count].resize(length);
                char *buf = m_readBuffers[count].data();
                stream().readRaw(buf, length);
                int payload = length;
                // Decryption works in place. The key is set up only when the first encrypted block
                // arrives, and the payload may come out shorter than the stored length.
                if (m_entry.isEncrypted()) {
                    ensureCryptKey();
                    decryptBlock(buf, length, payload);
                    if (payload < 0 || payload > length)
                        throw EArchiverBadKey(messages().BadKey);
                }
                blocks[count++] = {stored >= 0, check, length, payload};
                batch += length + kBlockHeaderSize;
            }
            const char *data[4];
            qsizetype lengths[4];
            quint32 results[4];
            for (int i = 0; i < count; ++i) {
                data[i] = m_readBuffers[i].constData();
                lengths[i] = blocks[i].payload;
            }
            // The checks of the whole batch are computed in one call. Each stored check is the
            // bitwise complement of the computed value.
            BlockChecksum::computeMany(data, lengths, count, results);
            for (int i = 0; i < count; ++i) {
                const Block &b = blocks[i];
                if (~results[i] != b.check) {
                    // On encrypted data a wrong key yields garbage, so a mismatch is reported as a
                    // bad key rather than as a damaged block.
                    if (m_entry.isEncrypted())
                        throw EArchiverBadKey(messages().BadKey);
                    throw EArchiverBadCRC(messages().BadCRC);
                }
                const char *output = data[i];
                int n = b.payload;
                if (b.compressed) {
                    // A compressed block expands to at most one block size and never past the
                    // file's end. With blockSize 65536, size 100000 and outPos 65536, n is 34464;
                    // an n of 0 or less means data beyond the file and fails.
                    n = int(qMin<qint64>(m_header.blockSize, qint64(m_entry.size) - outPos));
                    if (n > 0 && m_buffer2.size() < n)
                        m_buffer2.resize(n);
                    if (n <= 0 || !uncompressBlock(m_buffer2.data(), n, b.payload, data[i]))
                        throw EArchiverUncompress(messages().CouldNotUncompressBlock);
                    output = m_buffer2.constData();
                } else if (outPos + n > m_entry.size) {
                    damaged();
                }
                if (out.write(output, n) != n)
                    throw EArchiver(fmt(m_messages->CannotWriteFile, {out.fileName()}));
                outPos += n;
                // Progress counts stored bytes, headers included, to match the total taken from
                // the archive's stored size.
                m_bytesDone += b.length + kBlockHeaderSize;
                sum += b.length + kBlockHeaderSize;
                updateProgress();
            }
        }
        // Otherwise the file goes on, and openSegment checks that the next segment's first entry
        // matches it before its part is read.
        if (m_entry.isComplete() || m_options.has(oOpenSingleSegment))
            break;
        // The file goes on in the next segment, whose first entry continues it.
        if (!checkEndOfSegment())
            damaged();
        outPos = m_entry.partStart;
        if (!out.seek(outPos))
            throw EArchiver(fmt(m_messages->CannotWriteFile, {out.fileName()}));
    }
}

void TCustomExtractor::skipFileData(qint32 entryOffset)
{
    ActivityScope skipping(*this, acSkippingData);
    // The entry is read again at its offset, which gives the stored size of the part that begins
    // there.
    stream().seek(entryOffset);
    readFileEntry();
    for (;;) {
        // Each part is jumped over whole, and its stored bytes are added to the progress.
        stream().seek(stream().pos() + m_entry.partStored);
        m_bytesDone += m_entry.partStored;
        updateProgress();
        if (m_entry.isComplete() || m_options.has(oOpenSingleSegment))
            break;
        const TFileEntry kept = m_entry;
        if (!checkEndOfSegment())
            damaged();
        // Opening the next segment loads the continuing entry into m_entry, so the first part's
        // segment and offset are put back.
        m_entry.firstSegment = kept.firstSegment;
        m_entry.entryOffset = kept.entryOffset;
    }
    // A skipped entry still counts as done.
    ++m_filesDone;
    checkEndOfSegment();
}

void TCustomExtractor::extractEntryAt(int segment, qint32 offset, const QString &destination,
                                      double total)
{
    OperationScope op(*this, OperationKind::Extracting);
    ensureOpen();
    // The given total is used only when no total is set yet, for example when this runs outside an
    // extraction.
    if (m_total == 0)
        m_total = total;
    openSegment(segment);
    stream().seek(offset);
    readFileEntry();
    const TRestoreAction saved = m_restoreAction;
    // The entry is always written over whatever is at the destination. The caller's restore action
    // comes back whether extraction succeeds or throws.
    m_restoreAction = TRestoreAction::raOverwrite;
    try {
        extractFile(m_entry, destination);
    } catch (...) {
        m_restoreAction = saved;
        throw;
    }
    m_restoreAction = saved;
}

// ---------------------------------------------------------------- segments

bool TCustomExtractor::atEndOfSegmentData()
{
    return stream().pos() >= m_header.endOfData;
}

bool TCustomExtractor::checkEndOfSegment()
{
    // This returns true only when it opened a next segment. That needs an open stream at the end
    // of the data, a segment not flagged last, and no single-segment mode.
    if (!m_stream || !atEndOfSegmentData() || (m_header.flags & hfLastSegment) ||
        m_options.has(oOpenSingleSegment))
        return false;
    ActivityScope changing(*this, acChangingSegment);
    openSegment(m_header.segmentNumber + 1);
    return true;
}

bool TCustomExtractor::sameArchive(const QString &fileName, qint32 archiveId, TArchiveHeader *header)
{
    // A file belongs to the archive when its header can be read and carries the same archive id.
    // The header is copied out only when a pointer is given.
    const auto h = readHeaderFromFile(fileName);
    if (!h || h->archiveId != archiveId)
        return false;
    if (header)
        *header = *h;
    return true;
}

void TCustomExtractor::openSegment(int segment)
{
    // Asking for the segment already open does nothing.
    if (m_header.segmentNumber == segment && m_file)
        return;
    // Segment numbers from 1 to 65535 are accepted; any other number marks the archive as damaged.
    if (segment < 1 || segment > 0xFFFF)
        damaged();
    pauseTiming();
    // The id is kept before closing, because the header is replaced by the next one read.
    const qint32 archiveId = m_header.archiveId;
    closeArchiveStream();
    auto isTheSegment = [&](const QString &name) {
        TArchiveHeader h;
        return sameArchive(name, archiveId, &h) && h.segmentNumber == segment;
    };
    QString name = segmentFileName(segment);
    // On a removable drive the user is asked for the disk until a ready disk holds the right
    // segment. Cancelling the dialog aborts, but an onInsertDisk handler has no cancel result, so
    // the loop goes on.
    if (!isTheSegment(name) && !m_drive.isEmpty()) {
        // On a removable disk: ask for the disk that holds the segment.
        QString drive = m_drive;
        for (;;) {
            QString answer = drive;
            if (onInsertDisk) {
                onInsertDisk(segment, answer);
            } else if (!m_dialogs->inputQuery(m_messages->SystemMessage,
                                              fmt(messages().InsertDisk, {segment, drive}), answer)) {
                throw EAbort();
            }
            drive = pickDrive(answer, drive);
            const QString candidate = onDrive(name, drive);
            if (m_disks->diskInDrive(drive) && isTheSegment(candidate)) {
                switchDrive(drive);
                name = segmentFileName(segment);
                break;
            }
        }
    } else if (!isTheSegment(name)) {
        QString previous;
        for (;;) {
            QString chosen = name;
            if (onLocateSegment) {
                onLocateSegment(segment, chosen);
                if (chosen.isEmpty() || chosen == previous)
                    throw EAbort();
                previous = chosen;
            } else if (!askFileName(fmt(messages().LocateSegment, {segment, m_nameParts.base}),
                                    chosen)) {
                throw EAbort();
            }
            if (isTheSegment(chosen)) {
                name = chosen;
                break;
            }
            messageDlg(fmt(messages().WrongSegment, {segment, m_nameParts.base}),
                       TMsgDlgType::mtWarning, mbOK);
        }
    }
    if (name == segmentFileName(segment)) {
        setSegmentFileName(name);
    } else {
        // A file the user located: its folder names the segments from now on.
        const QString extension = m_nameParts.extension;
        setFileNameRaw(name);
        // The old extension is kept, so later segment names still end the same way.
        m_nameParts.extension = extension;
    }
    openArchiveFile();
    // During extraction or listing, a segment that reports a larger archive raises the total. The
    // progress total follows only if it was tracking that stored total.
    if ((m_operation == OperationKind::Extracting || m_operation == OperationKind::Listing) &&
        m_header.archiveStored > m_totalStored) {
        const bool wasTotal = m_total == m_totalStored;
        m_totalStored = m_header.archiveStored;
        if (wasTotal)
            m_total = m_totalStored;
        updateProgress();
    }
    if (onSegmentChanged)
        onSegmentChanged();
    // When the change happens in the middle of a file, the first entry of the new segment must
    // match it in name, size and date.
    if (hasActivity(acReadingData) || hasActivity(acSkippingData)) {
        const TFileEntry kept = m_entry;
        readEntryHere();
        if (m_entry.name != kept.name || m_entry.size != kept.size || m_entry.date != kept.date)
            throw EArchiver(messages().WrongNextSegment);
    }
    resumeTiming();
}

void TCustomExtractor::openFirstSegment()
{
    // In single-segment mode the segment that is open stays the only one read.
    if (!m_options.has(oOpenSingleSegment))
        openSegment(1);
}

void TCustomExtractor::openLastSegment()
{
    if ((m_header.flags & hfLastSegment) || m_options.has(oOpenSingleSegment))
        return;
    pauseTiming();
    const qint32 archiveId = m_header.archiveId;
    const int current = m_header.segmentNumber;
    closeArchiveStream();
    QString found;
    // Later segment names are tried in turn until one is missing or foreign, or one carries the
    // last-segment flag.
    for (int k = current + 1; k <= 0xFFFF; ++k) {
        const QString name = segmentFileName(k);
        TArchiveHeader h;
        if (!sameArchive(name, archiveId, &h))
            break;
        if (h.flags & hfLastSegment) {
            found = name;
            break;
        }
    }
    QString previous;
    // Still not found on a removable drive: the user is asked for a disk, and the archive's .mmm
    // files on it are searched in name order. A drive with no disk in it asks again.
    while (found.isEmpty() && !m_drive.isEmpty()) {
        // On a removable disk: ask for the disk with the last segment and look
        // among the archive's files on it.
        QString answer = m_drive;
        if (onInsertLastDisk) {
            onInsertLastDisk(answer);
        } else if (!m_dialogs->inputQuery(m_messages->SystemMessage,
                                          fmt(messages().InsertLastSegment, {m_drive}), answer)) {
            throw EAbort();
        }
        const QString drive = pickDrive(answer, m_drive);
        if (!m_disks->diskInDrive(drive))
            continue;
        const QDir folder(onDrive(m_nameParts.drive + m_nameParts.folder, drive));
        const QStringList candidates =
            folder.entryList({m_nameParts.base + QStringLiteral("*.mmm")}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &candidate : candidates) {
            TArchiveHeader h;
            if (sameArchive(folder.filePath(candidate), archiveId, &h) && (h.flags & hfLastSegment)) {
                switchDrive(drive);
                found = folder.filePath(candidate);
                break;
            }
        }
    }
    // As a last resort the user locates the last segment. The handler rules are the same as in
    // openSegment.
    while (found.isEmpty()) {
        QString chosen = m_fileName;
        if (onLocateLastSegment) {
            onLocateLastSegment(chosen);
            if (chosen.isEmpty() || chosen == previous)
                throw EAbort();
            previous = chosen;
        } else if (!askFileName(fmt(messages().LocateLastSegment, {m_nameParts.base}), chosen)) {
            throw EAbort();
        }
        TArchiveHeader h;
        if (sameArchive(chosen, archiveId, &h) && (h.flags & hfLastSegment))
            found = chosen;
        else
            messageDlg(messages().WrongLastSegment, TMsgDlgType::mtWarning, mbOK);
    }
    setSegmentFileName(found);
    openArchiveFile();
    resumeTiming();
}

void TCustomExtractor::loadTotals()
{
    m_elapsedMs = 0;
    // In single-segment mode the archive's total is unknown and left at 0.
    if (m_options.has(oOpenSingleSegment)) {
        m_totalStored = 0;
        return;
    }
    // A first segment whose archive total already exceeds its own size is trusted. In every other
    // case the last segment is opened to read the total, so 1000 bytes in segment 1 with 5000
    // reported takes 5000 without opening another file.
    if (m_header.segmentNumber != 1 || !(m_header.archiveStored > m_header.segmentStored))
        openLastSegment();
    m_totalStored = m_header.archiveStored;
}

// ---------------------------------------------------------------- open / close hooks

void TCustomExtractor::doAfterOpen()
{
    if (!m_header.comment.isEmpty() && onShowComment)
        onShowComment(archiveComment());
    // A solid archive is unpacked before the base open work and any listing, so both see the
    // unpacked copy.
    openSolidArchive();
    TArchiverRoot::doAfterOpen();
    // The listing runs as part of opening, under its own activity.
    if (m_options.has(oEnumerateAfterOpen) || m_options.has(oMaintainFileDirectory)) {
        ActivityScope listing(*this, acListingAfterOpen);
        doEnumerateFiles();
    }
}

void TCustomExtractor::doBeforeClose()
{
    // The base close work comes first, and only then is the solid copy dropped.
    TArchiverRoot::doBeforeClose();
    closeSolidArchive();
}

void TCustomExtractor::openSolidArchive()
{
    // A solid archive holds its content as one entry, the first in segment 1.
    if (!(m_header.flags & hfSolid))
        return;
    const QString copy = getTempArchiveName();
    {
        ActivityScope unpacking(*this, acUnpackingSolid);
        try {
            if (!isEmpty()) {
                checkHeader();
                readFileEntry();
                // The archive's stored size is passed as the progress total, and the progress is
                // reset once unpacking is done.
                extractEntryAt(1, m_entry.entryOffset, copy, m_totalStored);
                m_bytesDone = 0;
                m_elapsedMs = 0;
                m_solidCopyDate = QFileInfo(copy).lastModified();
            }
        } catch (...) {
            QFile::remove(copy);
            closeArchiveStream();
            throw;
        }
        closeArchiveStream();
    }
    // The copy is plain: it is written without solid mode, self-extractor code, encryption,
    // compression or a segment limit.
    m_options -= oCreateSolidArchives;
    m_options -= oWriteSFXCode;
    m_options -= oCrypt;
    m_options -= oCompress;
    m_maxSegmentSize = 0;
    m_solidCopyName = copy;
    setFileNameRaw(copy);
    // An archive with no entries leaves no copy, so a new archive is created in its place.
    if (QFileInfo::exists(copy)) {
        openArchiveFile();
        loadTotals();
    } else {
        m_solidCopyDate = QDateTime(); // no file date equals it: a new solid archive is packed
        createArchive();
    }
}

void TCustomExtractor::closeSolidArchive()
{
    if (m_solidCopyName.isEmpty())
        return;
    // The stream of the copy is closed before the saved name, options and segment size return, and
    // before the copy is deleted.
    closeArchiveStream();
    setFileNameRaw(m_savedFileName);
    m_options = m_savedOptions;
    m_maxSegmentSize = m_savedMaxSegmentSize;
    QFile::remove(m_solidCopyName);
    m_solidCopyName.clear();
}

} // namespace archive
