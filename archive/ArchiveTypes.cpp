/*
 * Turns an entry's stored Windows-1252 name into text and takes its last component.
 */
#include "archive/ArchiveTypes.h"

#include "archive/AnsiCodec.h"
#include "archive/ArchivePath.h"

namespace archive {

QString TFileEntry::fileName() const
{
    return AnsiCodec::decode(name);
}

QString TFileEntry::bareName() const
{
    return ArchivePath::bareName(fileName());
}

} // namespace archive
