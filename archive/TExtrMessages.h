#pragma once

#include "archive/TMessages.h"

namespace archive {

struct ExtrMessageTexts {
    QString CouldNotUncompressBlock, AskOverwrite, NeedExtractPath, InsertDisk, LocateSegment,
        WrongSegment, InsertLastSegment, LocateLastSegment, WrongLastSegment, WrongNextSegment,
        BadCRC, BadKey, ReplaceFile, WithFile, ConfirmFileOverwrite, ExtractingFile,
        LoadingArchiveContent, UncompressingSolidArchive, CheckingFile,
        // Added by this port: a stored name that would leave the extraction folder.
        UnsafeName;
};

// The reader's texts.
class TExtrMessages : public TMessages, public ExtrMessageTexts {
public:
    TExtrMessages();
    void loadDefaults(TLanguage language) override;
    QStringList keys() const override;
    QString text(const QString &key) const override;
    void updateDialogTexts() const override;
    void assign(const TMessages &source) override;
};

} // namespace archive
