#pragma once

#include "archive/TArchiverRoot.h"
#include "archive/TExtrMessages.h"

#include <array>

namespace archive {

// Reads an archive: lists its entries, extracts them below a folder with the
// overwrite policy of RestoreAction, verifies every block, follows the
// segments of a spanned archive and unpacks solid archives.
//
// Extraction never writes outside ExtractPath (drives, leading separators and
// "." are dropped from stored names, "..", NUL characters and links on the
// way are refused), and a file is written under a temporary name that
// replaces the destination only when every block has passed its check.
class TCustomExtractor : public TArchiverRoot {
public:
    explicit TCustomExtractor(IArchiveDialogs *dialogs = nullptr);

    QString className() const override { return QStringLiteral("TCustomExtractor"); }

    QString extractPath() const { return m_extractPath; }
    void setExtractPath(const QString &path) { m_extractPath = path; }
    // With a staging folder the files are written below it, at the places
    // they would take below ExtractPath, while RestoreAction still decides by
    // the files of ExtractPath: the caller moves the staged files into place
    // once the whole archive has been read and checked.
    QString stagingPath() const { return m_stagingPath; }
    void setStagingPath(const QString &path) { m_stagingPath = path; }
    TRestoreAction restoreAction() const { return m_restoreAction; }
    void setRestoreAction(TRestoreAction action) { m_restoreAction = action; }
    TExtrMessages &messages() { return static_cast<TExtrMessages &>(*m_messages); }
    const TExtrMessages &messages() const { return static_cast<const TExtrMessages &>(*m_messages); }

    std::function<void(const TFileEntry &)> onEnumeration;
    std::function<void(const TFileEntry &, QString &destPath, bool &accept)> onExtractFile;
    std::function<void(int index, QString &destPath, bool &accept)> onExtractFileByIndex;
    std::function<void(const TFileEntry &, const QString &destPath)> onFileExtracted;
    std::function<bool(char *dest, int &destSize, const char *src, int srcSize)> onUncompressBlock;
    std::function<void(char *dest, const char *src, int &destSize, int srcSize)> onDecryptBlock;
    std::function<void(int segment, QString &fileName)> onLocateSegment;
    std::function<void(QString &fileName)> onLocateLastSegment;
    // Instead of the disk prompts of an archive on a removable disk: the
    // drive the asked disk was put in (empty: the same).
    std::function<void(int segment, QString &drive)> onInsertDisk;
    std::function<void(QString &drive)> onInsertLastDisk;

    void extractFiles();
    void enumerateFiles();

    void assignTo(TArchiverRoot &other) const override;

protected:
    virtual bool uncompressBlock(char *dest, int &destSize, int srcSize, const char *src);
    // Deciphers a framed block in place; destSize gets the payload length, or
    // -1 when the frame leaves none.
    virtual void decryptBlock(char *buffer, int length, int &destSize);

    void doExtractFiles();
    void doEnumerateFiles();
    void readFileData(QFileDevice &out);
    void skipFileData(qint32 entryOffset);
    void openSegment(int segment);
    void openFirstSegment();
    void openLastSegment();
    bool sameArchive(const QString &fileName, qint32 archiveId, TArchiveHeader *header = nullptr);
    bool atEndOfSegmentData();
    QString getDestinationPath(const TFileEntry &entry);
    void extractFile(const TFileEntry &entry, const QString &destination);
    void extractEntryAt(int segment, qint32 offset, const QString &destination, double total);
    bool askOverwrite(const QString &destination);

    void startOperation() override;
    void doAfterOpen() override;
    void doBeforeClose() override;
    void loadTotals() override;
    bool checkEndOfSegment() override;
    void openSolidArchive() override;
    void closeSolidArchive() override;

    // Makes the folder, refusing a link on the way from ExtractPath.
    void prepareFolder(const QString &folder, const QString &storedName);
    [[noreturn]] void unsafeName(const QString &storedName) const;

    // The folder files are written below: the staging folder when one is set.
    QString writeRoot() const;
    // A destination below ExtractPath moved below the staging folder.
    QString stagedName(const QString &destination) const;

    QString m_extractPath;
    QString m_stagingPath;
    TRestoreAction m_restoreAction = TRestoreAction::raAsk;
    bool m_overwriteYesToAll = false;
    std::array<QByteArray, 4> m_readBuffers;
};

} // namespace archive
