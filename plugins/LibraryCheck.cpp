/*
 * Checks that a file is a complete 64-bit ELF shared object for the machine this code is built
 * for. The header must pass, and the program-header table and every segment the loader maps from
 * the file must end inside the file's size.
 */
#include "plugins/LibraryCheck.h"

#include <QIODevice>

#include <cstring>
#include <elf.h>

namespace plugins {

bool IsWholeLibrary(QIODevice &file)
{
    const qint64 size = file.size();
    Elf64_Ehdr header;
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_type != ET_DYN || header.e_phentsize != sizeof(Elf64_Phdr))
        return false;
#if defined(__x86_64__)
    if (header.e_machine != EM_X86_64)
        return false;
#elif defined(__aarch64__)
    if (header.e_machine != EM_AARCH64)
        return false;
#endif
    // The table of the parts to map, then each part that is read from the file.
    if (header.e_phoff == 0 || header.e_phoff > quint64(size)
        || quint64(header.e_phnum) * sizeof(Elf64_Phdr) > quint64(size) - header.e_phoff)
        return false;
    // The bounds above subtract from the size rather than add, so a huge offset or count cannot
    // wrap. With 4096 bytes and e_phoff 64, up to 72 entries of 56 bytes fit.
    if (!file.seek(qint64(header.e_phoff)))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
            return false;
        // Only loadable and dynamic segments are checked. An offset of 4000 with 200 file bytes in
        // a 4096-byte file fails.
        if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
            && (segment.p_offset > quint64(size) || segment.p_filesz > quint64(size) - segment.p_offset))
            return false;
    }
    return true;
}

} // namespace plugins
