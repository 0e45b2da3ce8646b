#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace core {

// The suite's named folders ("TARVELLO" for the data folder, "QUIRATMP" for
// the temporary folder, and any the user adds in the alias editor). They are
// kept per user, so that every program of the suite resolves a name the way
// the main program last set it. Names compare without regard to case.
class AliasList {
public:
    // The user's list (QSettings of the suite, group "Alias").
    AliasList();
    // A list kept in the given settings file (tests, tools).
    explicit AliasList(const QString &settingsFile);

    QStringList names() const;
    bool contains(const QString &name) const;
    // The folder behind a name; empty when the name is unknown.
    QString path(const QString &name) const;
    void setPath(const QString &name, const QString &folder);
    void remove(const QString &name);

    // A text that holds a path separator is a folder already; any other text
    // is looked up as an alias. Empty when it is neither.
    QString resolve(const QString &aliasOrFolder) const;

private:
    QString m_file;
};

} // namespace core
