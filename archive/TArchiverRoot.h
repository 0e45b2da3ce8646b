#pragma once

#include "archive/ArchivePath.h"
#include "archive/ArchiveStream.h"
#include "archive/ArchiveTypes.h"
#include "archive/DiskProbe.h"
#include "archive/EArchiver.h"
#include "archive/IArchiveDialogs.h"
#include "archive/TMessages.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace archive {

// The root of the archive engine: the open archive file and its header, the
// settings shared by reader and writer, the operation framework (nesting,
// progress, timing, error policy), the key prompts and the primitives of the
// format. TCustomExtractor reads, TCustomArchiver writes.
//
// Everything runs on the calling thread. Questions go through the dialogs
// interface; without one every question is cancelled.
class TArchiverRoot {
public:
    // Largest block size an archive may declare; larger ones are refused as damaged.
    static constexpr qint32 kMaxBlockSize = 64 * 1024 * 1024;

    explicit TArchiverRoot(IArchiveDialogs *dialogs = nullptr);
    virtual ~TArchiverRoot();
    TArchiverRoot(const TArchiverRoot &) = delete;
    TArchiverRoot &operator=(const TArchiverRoot &) = delete;

    virtual QString className() const { return QStringLiteral("TArchiverRoot"); }

    // Settings.
    int blockSize() const { return m_blockSize; }
    void setBlockSize(int size); // below 1024 (or above kMaxBlockSize) it is ignored
    TErrorAction errorAction() const { return m_errorAction; }
    void setErrorAction(TErrorAction action) { m_errorAction = action; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name); // closes an open archive first
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    TLanguage language() const { return m_messages->language(); }
    void setLanguage(TLanguage language) { m_messages->setLanguage(language); }
    TMessages &messages() { return *m_messages; }
    const TMessages &messages() const { return *m_messages; }
    void setMessages(const TMessages &source) { m_messages->assign(source); }
    TOptions options() const { return m_options; }
    void setOptions(TOptions options) { m_options = options; }
    IArchiveDialogs &dialogs() const { return *m_dialogs; }
    // The self-extractor generator: a new archive with oWriteSFXCode (or a
    // name ending in ".exe") starts with its stub. Not owned.
    class TCustomSFXGenerator *sfxGenerator() const { return m_sfxGenerator; }
    void setSFXGenerator(class TCustomSFXGenerator *generator) { m_sfxGenerator = generator; }
    // The bytes in front of the archive in the open file (a stub), 0 without one.
    qint64 startOffset() const { return m_startOffset; }
    void setDialogs(IArchiveDialogs *dialogs);
    // The disks archives go to; the machine's own unless a test sets another. Not owned.
    IDiskProbe &diskProbe() const { return *m_disks; }
    void setDiskProbe(IDiskProbe *probe) { m_disks = probe ? probe : &IDiskProbe::system(); }
    // The removable drive of the open archive, empty on a fixed disk.
    QString removableDrive() const { return m_drive; }

    // Events.
    std::function<void(const TArchiveHeader &, bool &accept)> onAcceptArchive;
    std::function<void(TUserData &)> onWriteUserData;
    std::function<void(const Exception &, const TFileEntry &, TErrorAction &)> onError;
    std::function<void(int percent)> onFileProgress;
    std::function<void()> onStartOperation;
    std::function<void()> onFinishOperation;
    std::function<void(QString &key)> onEnterCryptKey;
    std::function<void(QString &key)> onRequestCryptKey;
    std::function<void()> onBeforeOpen;
    std::function<void()> onAfterOpen;
    std::function<void()> onBeforeClose;
    std::function<void()> onAfterClose;
    std::function<void(qint32 &signature)> onGetSignature;
    std::function<void()> onAfterHeaderUpdate;
    std::function<void(const QString &comment)> onShowComment;
    std::function<void(double elapsedDays, double remainingDays)> onShowTiming;
    std::function<void(const QString &)> onDisplayMessage;
    std::function<void(const QString &)> onAddToLog;
    std::function<void()> onClearFileList;
    std::function<void()> onSegmentChanged;

    // Public operations; each does nothing while the component is busy.
    void open();
    void close();
    void openTemporary();
    bool deleteArchive();
    bool isBusy() const { return m_nesting > 0; }
    // False while a solid archive is being repacked: an abort then would
    // leave a broken archive.
    bool canAbort() const { return !(m_activity & acRepackingSolid); }
    // The next progress step ends the running operation with a silent abort.
    void requestAbort();

    bool isOpen() const { return m_opened; }
    bool isSegmented() const;
    bool isEmpty() const;
    const TArchiveHeader &header() const { return m_header; }
    const TFileEntry &currentEntry() const { return m_entry; }
    QString archiveComment() const;
    OperationKind operation() const { return m_operation; }
    // The entries, kept with oMaintainFileDirectory.
    const std::vector<TFileEntry> &fileList() const { return m_fileList; }

    // Copies the settings into another component.
    virtual void assignTo(TArchiverRoot &other) const;

    // A free name ~Archiv-<hex>.tmp in the temporary folder.
    QString getTempArchiveName() const;
    // Copies an archive file in pieces with progress; the target is written
    // under a temporary name and renamed when complete.
    bool copyArchiveFile(const QString &source, const QString &target, bool ignoreAbort,
                         bool keepExisting);

protected:
    enum Activity : unsigned {
        acWritingData = 0x001,
        acReadingData = 0x002,
        acSkippingData = 0x004,
        acChangingSegment = 0x008,
        acOpening = 0x010,
        acClosing = 0x020,
        acUnpackingSolid = 0x040,
        acRepackingSolid = 0x080,
        acListingAfterOpen = 0x100,
    };
    // Sets an activity for a scope and puts back what was there before.
    class ActivityScope {
    public:
        ActivityScope(TArchiverRoot &root, Activity a)
            : m_root(root), m_flag(a), m_was(root.m_activity & a)
        {
            root.m_activity |= a;
        }
        ~ActivityScope()
        {
            if (!m_was)
                m_root.m_activity &= ~unsigned(m_flag);
        }
        ActivityScope(const ActivityScope &) = delete;
        ActivityScope &operator=(const ActivityScope &) = delete;

    private:
        TArchiverRoot &m_root;
        Activity m_flag;
        bool m_was;
    };
    bool hasActivity(Activity a) const { return m_activity & a; }

    // One operation for a scope: StartOperation at entry, FinishOperation on every path.
    class OperationScope {
    public:
        OperationScope(TArchiverRoot &root, OperationKind kind);
        ~OperationScope();
        OperationScope(const OperationScope &) = delete;
        OperationScope &operator=(const OperationScope &) = delete;

    private:
        TArchiverRoot &m_root;
        OperationKind m_previous;
        bool m_nested;
    };

    // Hooks.
    virtual qint32 getSignature();
    virtual int getMinKeySize() const { return 10; }
    virtual bool isWriter() const { return false; }
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doAfterHeaderUpdate();
    virtual void loadTotals() {}
    virtual void createArchive();
    virtual bool checkSegmentSpace(qint64 bytes);
    virtual bool checkEndOfSegment() { return false; }
    virtual bool askDirectory(const QString &prompt, QString &folder);
    virtual bool askFileName(const QString &prompt, QString &fileName);
    virtual void openSolidArchive() {}
    virtual void closeSolidArchive() {}
    virtual void startOperation();
    virtual void finishOperation();

    // Closes the archive from the destructor of a concrete class, while its
    // overrides still exist; no OnAfterClose then.
    void closeOnDestroy();

    // Opening, closing, headers and entries.
    void doOpen();
    void doClose();
    void ensureOpen();
    bool checkBusy();
    void openArchiveFile();
    void createArchiveFile();
    void closeArchiveStream();
    void checkHeader();
    // Reads a header from the start of a file; false when its signature differs.
    bool readHeader(ArchiveStream &stream, TArchiveHeader &header);
    std::optional<TArchiveHeader> readHeaderFromFile(const QString &fileName);
    void writeHeader();
    void writeFileEntry();
    void readFileEntry();
    // Reads the entry at the stream's position and checks its fields against
    // the bytes of the segment's data.
    void readEntryHere();
    void checkReadOnly();
    ArchiveStream &stream();
    qint64 dataLimit(); // the end of the segment's data that the file really holds

    // Keys.
    void enterCryptKey();
    void requestCryptKey();
    void ensureCryptKey();
    // The key as the cipher takes it: Windows-1252 bytes.
    QByteArray keyBytes() const;

    // Progress and errors.
    void updateProgress();
    void pauseTiming();
    void resumeTiming();
    void showTiming();
    bool handleError(const Exception &e);
    // After a failed file: go on (true) or stop: the silent abort when the
    // user was asked or an OnError handler decided, else the error itself.
    [[noreturn]] void stopAfter(const Exception &e);
    void displayMessage(const QString &text);
    void addToLog(const QString &text);
    void addToFileList(const TFileEntry &entry);
    void clearFileList();
    int messageDlg(const QString &text, TMsgDlgType type, unsigned buttons);
    QString fmt(const QString &pattern, const QVariantList &args) const;
    // A dialog line: "<size> bytes  <date> <time>".
    QString sizeAndDate(double size, double date) const;
    [[noreturn]] void damaged() const;

    // Names.
    void setFileNameRaw(const QString &name); // no close; splits the name
    // Moves FileName to a segment file; the parts that name the segments stay.
    void setSegmentFileName(const QString &name) { m_fileName = name; }
    QString segmentFileName(int segment) const;
    // Removable disks: the name a path on the drive of the archive takes on
    // another drive (a new disk may be mounted elsewhere); the drive an answer
    // to a disk prompt names (empty: the same; a folder on a disk: its drive;
    // no disk there while exactly one removable disk is mounted: that one);
    // and moving the archive's names over to another drive.
    QString onDrive(const QString &path, const QString &drive) const;
    QString pickDrive(const QString &answer, const QString &current) const;
    void switchDrive(const QString &drive);
    int bufferSize() const;
    void ensureBuffers();

    // State.
    IArchiveDialogs *m_dialogs;
    IDiskProbe *m_disks = &IDiskProbe::system();
    QString m_drive; // mount folder of the removable disk of the archive, empty on a fixed disk
    std::unique_ptr<TMessages> m_messages;
    int m_blockSize = 65536;
    TErrorAction m_errorAction = TErrorAction::eaAsk;
    QString m_fileName;
    QString m_filter = QStringLiteral("*.*");
    TOptions m_options{kDefaultOptions};
    int m_maxSegmentSize = 0;

    std::unique_ptr<QFile> m_file;
    qint64 m_startOffset = 0;
    class TCustomSFXGenerator *m_sfxGenerator = nullptr;
    std::unique_ptr<ArchiveStream> m_stream;
    TArchiveHeader m_header;
    TFileEntry m_entry;
    // The name an error question shows when the entry could not take it
    // (a file name the archive cannot hold); empty: the entry's own.
    QString m_entryShownName;
    ArchiveNameParts m_nameParts;
    bool m_opened = false;
    bool m_readOnly = false;
    QString m_key;
    QByteArray m_buffer1;
    QByteArray m_buffer2;
    int m_nesting = 0;
    OperationKind m_operation = OperationKind::Idle;
    unsigned m_activity = 0;
    double m_total = 0;
    double m_bytesDone = 0;
    double m_totalStored = 0;
    int m_filesDone = 0;
    int m_lastPercent = -1;
    QElapsedTimer m_mark;
    bool m_timing = false;
    qint64 m_elapsedMs = 0;
    double m_rate = 0;
    QString m_savedFileName;
    QString m_solidCopyName; // the temporary copy a solid archive is worked on
    QDateTime m_solidCopyDate;
    TOptions m_savedOptions;
    int m_savedMaxSegmentSize = 0;
    bool m_checkDiskSpace = true;
    bool m_abortRequested = false;
    bool m_errorYesToAll = false;
    bool m_modified = false;
    bool m_destroying = false;
    std::vector<TFileEntry> m_fileList;
};

} // namespace archive
