/*
 * Declares the writer's message texts as a plain struct of strings, and a messages class that
 * inherits both the reader's messages and that struct. Each text is thus a public member,
 * reachable by pointer-to-member from the key table.
 */
#pragma once

#include "archive/TExtrMessages.h"

namespace archive {

// Kept as a separate base so that assign can copy all of these members at once by slicing to this
// struct.
struct ArchMessageTexts {
    QString CouldNotCompressBlock, DeleteFileEventNeeded, CouldNotRenameArchive, InsertNewDisk,
        SelectNewPlace, NotEnoughFreeSpaceOn, UnableToDeleteFiles, ConfirmFileDeletion,
        MaxSegmentSizeTooSmall, CantPerformThisOp, AddingFile, DeletingFiles, DeleteFile,
        MakingSFXArchive, CompressingSolidArchive, CopyingArchive, CouldNotCopyArchive,
        UpdatingFile, ReplacingFile, CantDeleteInExtStr,
        // Added by this port: what the format's fields cannot hold.
        FileTooLarge, NameNotStorable;
};

// The writer's texts.
class TArchMessages : public TExtrMessages, public ArchMessageTexts {
public:
    TArchMessages();
    void loadDefaults(TLanguage language) override;
    QStringList keys() const override;
    QString text(const QString &key) const override;
    void assign(const TMessages &source) override;
};

} // namespace archive
