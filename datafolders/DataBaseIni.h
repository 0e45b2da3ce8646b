#pragma once

#include <QList>
#include <QString>

namespace datafolders {

// One data folder of the list.
struct DataFolderEntry {
    QString key;         // "Database1", "DataBase2", ...
    QString description; // shown in the list
    QString dirDBase;    // the data folder
    QString dirTmp;      // the temporary folder (the default entry only)
};

// The list of data folders, kept in DataBase.ini of the per-workstation
// folder: [DataBase] lists the entries as key = description, and each entry's
// own section holds DirDBase and DirTmp. Every change is written at once.
class DataBaseIni {
public:
    explicit DataBaseIni(const QString &file) : m_file(file) {}
    QString file() const { return m_file; }

    // The entries in file order (lines without "=" are skipped).
    QList<DataFolderEntry> entries() const;
    DataFolderEntry entry(const QString &key) const;
    // With no entry at all, writes "Database1" = "Default" with the current
    // data and temporary folders (without trailing separator). True when it wrote.
    bool ensureDefault(const QString &dataFolder, const QString &tempFolder);
    // A new entry "DataBase" + (entries + 1); an existing key of that name
    // (after a deletion) moves the number on. Returns the key.
    QString add(const QString &description, const QString &folder);
    void change(const QString &key, const QString &description, const QString &folder);
    // Takes an entry off the list (its folder stays on disk).
    void remove(const QString &key);

    // Each writer throws std::runtime_error when the file cannot be written.
private:
    QString m_file;
};

} // namespace datafolders
