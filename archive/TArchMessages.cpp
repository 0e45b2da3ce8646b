/*
 * Adds the writer's texts on top of the reader's texts. Each operation handles its own part
 * through the kArchKeys table and also delegates to TExtrMessages, so defaults, keys, lookups and
 * copies cover both sets. loadDefaults and keys run the base first, text tries its own keys first,
 * and assign copies its own part before the base part.
 */
#include "archive/TArchMessages.h"

#include "archive/MessageCatalog.h"

namespace archive {

namespace {

// Binds each key string to its member. A key is loaded, looked up and listed only if it appears
// here, and keys() lists these in this order after the base's keys.
const MessageKey<ArchMessageTexts> kArchKeys[] = {
    {"CouldNotCompressBlock", &ArchMessageTexts::CouldNotCompressBlock},
    {"DeleteFileEventNeeded", &ArchMessageTexts::DeleteFileEventNeeded},
    {"CouldNotRenameArchive", &ArchMessageTexts::CouldNotRenameArchive},
    {"InsertNewDisk", &ArchMessageTexts::InsertNewDisk},
    {"SelectNewPlace", &ArchMessageTexts::SelectNewPlace},
    {"NotEnoughFreeSpaceOn", &ArchMessageTexts::NotEnoughFreeSpaceOn},
    {"UnableToDeleteFiles", &ArchMessageTexts::UnableToDeleteFiles},
    {"ConfirmFileDeletion", &ArchMessageTexts::ConfirmFileDeletion},
    {"MaxSegmentSizeTooSmall", &ArchMessageTexts::MaxSegmentSizeTooSmall},
    {"CantPerformThisOp", &ArchMessageTexts::CantPerformThisOp},
    {"AddingFile", &ArchMessageTexts::AddingFile},
    {"DeletingFiles", &ArchMessageTexts::DeletingFiles},
    {"DeleteFile", &ArchMessageTexts::DeleteFile},
    {"MakingSFXArchive", &ArchMessageTexts::MakingSFXArchive},
    {"CompressingSolidArchive", &ArchMessageTexts::CompressingSolidArchive},
    {"CopyingArchive", &ArchMessageTexts::CopyingArchive},
    {"CouldNotCopyArchive", &ArchMessageTexts::CouldNotCopyArchive},
    {"UpdatingFile", &ArchMessageTexts::UpdatingFile},
    {"ReplacingFile", &ArchMessageTexts::ReplacingFile},
    {"CantDeleteInExtStr", &ArchMessageTexts::CantDeleteInExtStr},
    {"FileTooLarge", &ArchMessageTexts::FileTooLarge},
    {"NameNotStorable", &ArchMessageTexts::NameNotStorable},
};

} // namespace

TArchMessages::TArchMessages()
{
    // Fills both sets at construction with the defaults for the current language.
    TArchMessages::loadDefaults(language());
}

void TArchMessages::loadDefaults(TLanguage language)
{
    TExtrMessages::loadDefaults(language);
    // The writer's texts are loaded after the base call, in textLanguage() rather than the
    // argument as given.
    loadMessageTexts<ArchMessageTexts>(*this, textLanguage(), kArchKeys);
}

QStringList TArchMessages::keys() const
{
    QStringList out = TExtrMessages::keys();
    return out + boundMessageKeys(kArchKeys);
}

QString TArchMessages::text(const QString &key) const
{
    const std::optional<QString> own = boundMessageText<ArchMessageTexts>(*this, key, kArchKeys);
    // A key bound here wins; any other key goes to the reader's texts.
    return own ? *own : TExtrMessages::text(key);
}

void TArchMessages::assign(const TMessages &source)
{
    // Only a source that is itself a TArchMessages supplies the writer's texts. From plain reader
    // messages these keep their values, while the base part is still copied.
    if (const auto *arch = dynamic_cast<const TArchMessages *>(&source))
        static_cast<ArchMessageTexts &>(*this) = static_cast<const ArchMessageTexts &>(*arch);
    TExtrMessages::assign(source);
}

} // namespace archive
