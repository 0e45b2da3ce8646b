/*
 * Reads and writes the list of data folders in an INI file: the [DataBase] section maps each key
 * to its description, and each key's own section holds DirDBase and DirTmp. Each writer makes its
 * changes in one update through edit, which turns a failed write into std::runtime_error. entries
 * reads the file anew on each call.
 */
#include "datafolders/DataBaseIni.h"

#include "core/Util.h"
#include "platform/IniFile.h"

#include <functional>
#include <stdexcept>

namespace datafolders {

namespace {

const QString kList = QStringLiteral("DataBase");

// Every change runs inside one IniFile::update; when that reports failure, the error names the
// file.
void edit(const QString &file, const std::function<void(platform::IniFile &)> &apply)
{
    if (!platform::IniFile::update(file, apply))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1.").arg(file).toStdString());
}

} // namespace

QList<DataFolderEntry> DataBaseIni::entries() const
{
    platform::IniFile ini(m_file);
    QList<DataFolderEntry> out;
    for (const QString &key : ini.keys(kList)) {
        // Keys that are blank after trimming are skipped.
        if (key.trimmed().isEmpty())
            continue;
        DataFolderEntry e;
        e.key = key;
        e.description = ini.readString(kList, key);
        // The folders come from the section named by the key itself.
        e.dirDBase = ini.readString(key, QStringLiteral("DirDBase"));
        e.dirTmp = ini.readString(key, QStringLiteral("DirTmp"));
        out << e;
    }
    return out;
}

DataFolderEntry DataBaseIni::entry(const QString &key) const
{
    // Keys match case-insensitively; with no match, an entry with every field empty is returned.
    for (const DataFolderEntry &e : entries())
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

bool DataBaseIni::ensureDefault(const QString &dataFolder, const QString &tempFolder)
{
    // Any existing entry leaves the file untouched and gives false.
    if (!entries().isEmpty())
        return false;
    // The default entry is the only one written with DirTmp, and both folders lose a trailing
    // backslash.
    edit(m_file, [&](platform::IniFile &ini) {
        ini.writeString(kList, QStringLiteral("Database1"), QStringLiteral("Default"));
        ini.writeString(QStringLiteral("Database1"), QStringLiteral("DirDBase"),
                        core::StripTrailingBackslash(dataFolder));
        ini.writeString(QStringLiteral("Database1"), QStringLiteral("DirTmp"),
                        core::StripTrailingBackslash(tempFolder));
    });
    return true;
}

QString DataBaseIni::add(const QString &description, const QString &folder)
{
    QString key;
    edit(m_file, [&](platform::IniFile &ini) {
        const QStringList keys = ini.keys(kList);
        // Example: after DataBase2 is removed from Database1, DataBase2 and DataBase3, two keys
        // remain, so n starts at 3. DataBase3 exists, so the loop moves on to DataBase4. A
        // leftover section with no list line also counts as taken.
        int n = int(keys.size()) + 1;
        // After a deletion the count may name an entry that exists.
        while (ini.hasKey(kList, QStringLiteral("DataBase%1").arg(n)) ||
               ini.hasSection(QStringLiteral("DataBase%1").arg(n)))
            ++n;
        key = QStringLiteral("DataBase%1").arg(n);
        ini.writeString(kList, key, description);
        // A new entry gets no DirTmp.
        ini.writeString(key, QStringLiteral("DirDBase"), folder);
    });
    return key;
}

void DataBaseIni::change(const QString &key, const QString &description, const QString &folder)
{
    // Overwrites the description and DirDBase of the key and leaves its DirTmp as it was.
    edit(m_file, [&](platform::IniFile &ini) {
        ini.writeString(kList, key, description);
        ini.writeString(key, QStringLiteral("DirDBase"), folder);
    });
}

void DataBaseIni::remove(const QString &key)
{
    edit(m_file, [&](platform::IniFile &ini) {
        // The list line and the entry's section go in the same update.
        ini.deleteKey(kList, key);
        ini.eraseSection(key);
    });
}

} // namespace datafolders
