/*
 * Binds each of the reader's texts to a catalog key, so that the base message set's loading, key
 * listing, lookup, dialog-text and copy steps also cover the extractor's texts. Each override runs
 * the base step and adds the reader's part: loadDefaults fills the base texts before the reader's,
 * and text() tries the reader's keys before falling back to the base ones.
 */
#include "archive/TExtrMessages.h"

#include "archive/DialogTexts.h"
#include "archive/MessageCatalog.h"

namespace archive {

namespace {

// Pairs each key string with the member it fills. AskOverwrite has no entry, so it is never loaded
// from the catalog and cannot be read through text().
const MessageKey<ExtrMessageTexts> kExtrKeys[] = {
    {"CouldNotUncompressBlock", &ExtrMessageTexts::CouldNotUncompressBlock},
    {"NeedExtractPath", &ExtrMessageTexts::NeedExtractPath},
    {"InsertDisk", &ExtrMessageTexts::InsertDisk},
    {"LocateSegment", &ExtrMessageTexts::LocateSegment},
    {"WrongSegment", &ExtrMessageTexts::WrongSegment},
    {"InsertLastSegment", &ExtrMessageTexts::InsertLastSegment},
    {"LocateLastSegment", &ExtrMessageTexts::LocateLastSegment},
    {"WrongLastSegment", &ExtrMessageTexts::WrongLastSegment},
    {"WrongNextSegment", &ExtrMessageTexts::WrongNextSegment},
    {"BadCRC", &ExtrMessageTexts::BadCRC},
    {"BadKey", &ExtrMessageTexts::BadKey},
    {"ReplaceFile", &ExtrMessageTexts::ReplaceFile},
    {"WithFile", &ExtrMessageTexts::WithFile},
    {"ConfirmFileOverwrite", &ExtrMessageTexts::ConfirmFileOverwrite},
    {"ExtractingFile", &ExtrMessageTexts::ExtractingFile},
    {"LoadingArchiveContent", &ExtrMessageTexts::LoadingArchiveContent},
    {"UncompressingSolidArchive", &ExtrMessageTexts::UncompressingSolidArchive},
    {"CheckingFile", &ExtrMessageTexts::CheckingFile},
    {"UnsafeName", &ExtrMessageTexts::UnsafeName},
};

} // namespace

TExtrMessages::TExtrMessages()
{
    // language() is the one the base constructor just stored, so the base texts are loaded a
    // second time along with the reader's.
    TExtrMessages::loadDefaults(language());
}

void TExtrMessages::loadDefaults(TLanguage language)
{
    TMessages::loadDefaults(language);
    // Must come after the base call, which stores the language that textLanguage() reads.
    loadMessageTexts<ExtrMessageTexts>(*this, textLanguage(), kExtrKeys);
    // No language has a default for the overwrite question.
    AskOverwrite.clear();
}

QStringList TExtrMessages::keys() const
{
    QStringList out = TMessages::keys();
    // Base keys come first, then the reader's keys.
    return out + boundMessageKeys(kExtrKeys);
}

QString TExtrMessages::text(const QString &key) const
{
    // A key known to neither table ends up as an empty string from the base lookup.
    const std::optional<QString> own = boundMessageText<ExtrMessageTexts>(*this, key, kExtrKeys);
    return own ? *own : TMessages::text(key);
}

void TExtrMessages::updateDialogTexts() const
{
    TMessages::updateDialogTexts();
    DialogTexts &d = DialogTexts::current();
    d.replaceFile = ReplaceFile;
    d.withFile = WithFile;
    d.confirmFileOverwrite = ConfirmFileOverwrite;
}

void TExtrMessages::assign(const TMessages &source)
{
    // Reader texts are copied only from another reader message set; any other source leaves them
    // as they are. The base assign then copies the shared texts and language.
    if (const auto *extr = dynamic_cast<const TExtrMessages *>(&source))
        static_cast<ExtrMessageTexts &>(*this) = static_cast<const ExtrMessageTexts &>(*extr);
    TMessages::assign(source);
}

} // namespace archive
