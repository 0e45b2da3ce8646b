#pragma once

#include "archive/TArchMessages.h"
#include "archive/TCustomExtractor.h"

#include <QThreadPool>

namespace archive {

// Writes archives: creates them, adds folders and files cut into checked,
// compressed and (when asked) encrypted blocks, spans further segment files
// when a segment is full, removes entries by rebuilding the archive and
// repacks solid archives.
//
// The format's 32-bit fields bound what it can hold: a file of 2 GiB or more
// is refused with a clear error, and no segment file grows past 2 GiB (a
// further segment follows, or the write is refused with oNoSpanning).
class TCustomArchiver : public TCustomExtractor {
public:
    explicit TCustomArchiver(IArchiveDialogs *dialogs = nullptr);

    QString className() const override { return QStringLiteral("TCustomArchiver"); }

    TAddMode addMode() const { return m_addMode; }
    void setAddMode(TAddMode mode) { m_addMode = mode; }
    TCompressionLevel compressionLevel() const { return m_compressionLevel; }
    void setCompressionLevel(TCompressionLevel level) { m_compressionLevel = level; }
    int maxSegmentSize() const { return m_maxSegmentSize; }
    // 0 = no limit; a value below 3 x BlockSize raises MaxSegmentSizeTooSmall.
    void setMaxSegmentSize(int size);
    int minFreeSpace() const { return m_minFreeSpace; }
    void setMinFreeSpace(int bytes) { m_minFreeSpace = bytes; }
    // Threads that compress blocks at once (blocks are compressed each on its
    // own, so the archive is byte for byte the one a single thread writes).
    // 1 compresses on the calling thread; the default is one per core.
    int threadCount() const { return m_threadCount; }
    void setThreadCount(int threads) { m_threadCount = qMax(1, threads); }
    TPathStorage pathStorage() const { return m_pathStorage; }
    void setPathStorage(TPathStorage storage) { m_pathStorage = storage; }
    TArchMessages &messages() { return static_cast<TArchMessages &>(*m_messages); }
    const TArchMessages &messages() const { return static_cast<const TArchMessages &>(*m_messages); }

    std::function<void(TFileEntry &, bool &accept)> onAddFile;
    std::function<void(const TFileEntry &)> onFileAdded;
    std::function<bool(char *dest, int &destSize, const char *src, int srcSize,
                       TCompressionLevel level)> onCompressBlock;
    std::function<void(char *dest, const char *src, int &destSize, int srcSize)> onCryptBlock;
    std::function<void(const TFileEntry &, bool &accept)> onDeleteFile;
    std::function<void(int index, bool &accept)> onDeleteFileByIndex;
    std::function<void(int segment, QString &path)> onNeedNewFolder;
    // Instead of the new-disk prompt: the drive of the disk put in (empty: the same).
    std::function<void(int segment, QString &drive)> onNeedNewDisk;
    // Instead of emptying a disk that is about to take a segment.
    std::function<void(const QString &drive)> onClearDisk;

    // Adds a folder tree; false when busy or when a file vanished meanwhile.
    bool addDirectory(const QString &folder);
    // Adds one file (stored by PathStorage: a bare name unless a folder is being added).
    void addFile(const QString &fileName);
    // Rebuilds the archive without the entries the OnDeleteFile handlers accept.
    void deleteFiles();
    // Sets the comment of an open archive that holds no entries yet.
    void setArchiveComment(const QString &text);

    void assignTo(TArchiverRoot &other) const override;

    // Gives a complete archive written under a temporary name its final name,
    // segment by segment (each rename replaces the old file in one step).
    static bool commitArchive(const QString &tempName, const QString &finalName);

protected:
    virtual bool compressBlock(char *dest, int &destSize, int srcSize, const char *src);
    // Frames and enciphers a payload in place; size grows to the framed length.
    virtual void cryptBlock(char *buffer, int &size);
    virtual int getCompressionLevel() const { return int(m_compressionLevel); }
    // Whether compressBlock may run on several threads at once.
    virtual bool compressesConcurrently() const { return false; }
    // A new component of the same class, for the rebuilt copy of DeleteFiles.
    virtual std::unique_ptr<TCustomArchiver> createSibling() const = 0;

    bool isWriter() const override { return true; }
    void createArchive() override;
    bool checkSegmentSpace(qint64 bytes) override;
    void doBeforeClose() override;
    void closeSolidArchive() override;

    bool doAddDirectory(const QString &folder);
    bool addDirectoryFiles(const QString &relativeFolder);
    bool doAddFile(const QString &fileName);
    QString storedName(const QString &fullName) const;
    void writeEntryAndData(QFile &source);
    void writeFileData(QFile &source);
    // One block ready to be written: its payload (compressed or not), the
    // check of that payload, and where its bytes begin in the file.
    struct PreparedBlock {
        QByteArray source;
        QByteArray payload;
        int sourceSize = 0;
        int payloadSize = 0;
        bool compressed = false;
        bool ok = true;
        quint32 check = 0;
        qint64 sourcePos = 0;
    };
    void prepareBlock(PreparedBlock &block, bool compress);
    void writePreparedBlock(PreparedBlock &block);
    void newSegment();
    void createNextSegment();
    void askNewPlace();
    // Removable disks: asks for the disk of the next segment until one is
    // accepted (not the disk just filled, ready, emptied when asked, with room).
    void needNewDisk();
    bool prepareDisk(const QString &drive);
    void emptyDisk(const QString &drive);
    // Deletes everything on a removable disk; nothing on a fixed one.
    bool clearDisk(const QString &drive);
    // Room for the segment file at the path (the archive's file by default).
    qint64 availableSpace(const QString &path = QString());
    bool hasEnoughSpace(const QString &path = QString());
    void updateHeaderTotals();
    void doDeleteFiles();
    void copyKeptEntry(TCustomArchiver &copy);
    void doSetArchiveComment(const QString &text);

    TAddMode m_addMode = TAddMode::amAdd;
    TCompressionLevel m_compressionLevel = TCompressionLevel::clNormal;
    int m_minFreeSpace = 1048576;
    TPathStorage m_pathStorage = TPathStorage::psRelative;
    QString m_baseFolder; // of the AddDirectory in progress
    QString m_finishedSegment; // the segment file just filled, while the next disk is asked for
    int m_threadCount;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace archive
