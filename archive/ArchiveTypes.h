#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace archive {

// Switches of an archive component; member i is bit i of the stored value.
enum TOption : int {
    oStoreEmptyFolders,
    oShowEmptyFolders,
    oCreateReadOnly,
    oCreateSolidArchives,
    oCompress,
    oCrypt,
    oEraseFirstDisk,
    oEraseNewDisk,
    oConfirmFileDeletion,
    oEnumerateAfterOpen,
    oIncludeStartingDirectory,
    oRecurseFolders,
    oOpenSingleSegment,
    oRestorePath,
    oSecureAccess,
    oWriteSFXCode,
    oEncryptFiles,
    oMaintainFileDirectory,
    oNoSpanning,
    oShowBusyMessage,
    oDoNotUpdateFirstSegment,
};

// A set of TOption held as a 32-bit value.
class TOptions {
public:
    constexpr TOptions() = default;
    constexpr explicit TOptions(quint32 bits) : m_bits(bits) {}
    constexpr TOptions(std::initializer_list<TOption> members)
    {
        for (TOption o : members)
            m_bits |= 1u << o;
    }
    constexpr bool has(TOption o) const { return m_bits & (1u << o); }
    constexpr TOptions &operator+=(TOption o) { m_bits |= 1u << o; return *this; }
    constexpr TOptions &operator-=(TOption o) { m_bits &= ~(1u << o); return *this; }
    constexpr TOptions operator+(TOption o) const { TOptions r = *this; r += o; return r; }
    constexpr TOptions operator-(TOption o) const { TOptions r = *this; r -= o; return r; }
    constexpr quint32 bits() const { return m_bits; }
    constexpr bool operator==(const TOptions &) const = default;

private:
    quint32 m_bits = 0;
};

// The options of a new component: oStoreEmptyFolders, oCompress, oEraseNewDisk,
// oConfirmFileDeletion, oRecurseFolders, oRestorePath, oSecureAccess, oShowBusyMessage.
inline constexpr quint32 kDefaultOptions = 0x86991;

enum class TErrorAction { eaContinue, eaAbort, eaAsk };
enum class TRestoreAction { raOverwrite, raSkip, raUpdate, raAsk, raExistingOnly, raUpdateExisting };
enum class TAddMode { amAdd, amAddAndReplace, amUpdate, amFreshen };
enum class TCompressionLevel { clMaximum, clNormal, clFast, clSuperFast, clNone };
enum class TPathStorage { psNone, psWhole, psRelative };
enum class TLanguage {
    lgAutomatic, lgEnglish, lgFrench, lgChinese, lgChineseGB, lgPortuguese, lgGerman,
    lgItalian, lgRussian, lgSpanish, lgDanish, lgDutch, lgCzech
};

// What the component is doing in its outermost operation.
enum class OperationKind { Idle, Adding, Extracting, Listing, Deleting };

// Header flags.
inline constexpr quint8 hfEncrypted = 0x01;
inline constexpr quint8 hfCompressed = 0x02;
inline constexpr quint8 hfSolid = 0x04;
inline constexpr quint8 hfReadOnly = 0x08;
inline constexpr quint8 hfLastSegment = 0x10;

// Entry flags.
inline constexpr quint8 efFile = 0x01;
inline constexpr quint8 efFolder = 0x02;
inline constexpr quint8 efComplete = 0x04;
inline constexpr quint8 efEncrypted = 0x08;

inline constexpr qint32 kSignature = 4664;
inline constexpr qint32 kVersion = 1;
inline constexpr int kHeaderFixedSize = 273;
inline constexpr int kEntryFixedSize = 45;
inline constexpr int kBlockHeaderSize = 8;
inline constexpr int kUserDataSize = 132;
inline constexpr int kReservedSize = 64;

// Opaque bytes of the application in every header.
using TUserData = std::array<char, kUserDataSize>;

// The header at the start of every segment file (in memory; the layout on disk
// is written and read by TArchiverRoot).
struct TArchiveHeader {
    qint32 signature = 0;
    qint32 version = 0;
    qint32 archiveId = 0;
    qint32 blockSize = 0;
    qint32 endOfData = 0;
    quint16 segmentNumber = 0;
    quint8 flags = 0;
    qint32 archiveFileCount = 0;
    double archiveSize = 0;
    double archiveStored = 0;
    qint32 segmentFileCount = 0;
    double segmentSize = 0;
    double segmentStored = 0;
    TUserData userData{};
    std::array<char, kReservedSize> reserved{};
    QByteArray comment; // Windows-1252 bytes

    int size() const { return kHeaderFixedSize + int(comment.size()); }
};

// One entry record: a file, a part of a file, or a folder.
struct TFileEntry {
    QByteArray name; // stored name, Windows-1252 bytes with "\" between folders
    double date = 0; // local date-time, days since 30 December 1899
    qint32 attributes = 0;
    quint16 firstSegment = 0;
    qint32 entryOffset = 0;
    qint32 partStart = 0;
    quint8 flags = 0;
    qint32 size = 0;
    qint32 storedTotal = 0;
    qint32 partSize = 0;
    qint32 partStored = 0;

    bool isFolder() const { return flags & efFolder; }
    bool isComplete() const { return flags & efComplete; }
    bool isEncrypted() const { return flags & efEncrypted; }
    int recordSize() const { return kEntryFixedSize + int(name.size()); }
    // The stored name as text ("SUB\A.DB").
    QString fileName() const;
    // The last component of the stored name ("A.DB").
    QString bareName() const;
};

// Windows file attributes kept in entries.
inline constexpr qint32 faReadOnly = 0x01;
inline constexpr qint32 faHidden = 0x02;
inline constexpr qint32 faSysFile = 0x04;
inline constexpr qint32 faVolumeId = 0x08;
inline constexpr qint32 faDirectory = 0x10;
inline constexpr qint32 faArchive = 0x20;

} // namespace archive
