#pragma once

#include "core/AliasList.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace shell {

// Raised when an alias is not in the list.
class AliasError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and changes the parameters of the suite's named folders (the per-user
// alias list that the other programs read). An alias has one parameter,
// PATH, its folder; the lists are NAME=VALUE lines.
class TAliasEditor {
public:
    // Where changes go: into the user's list, which every program of the
    // suite reads (Persistent), or only into this editor for the time it
    // lives (Session), leaving the list as it was.
    enum class Mode { Persistent, Session };
    Mode ConfigMode = Mode::Persistent;

    // The user's list; a settings file in its place for tests.
    TAliasEditor() = default;
    explicit TAliasEditor(const QString &settingsFile) : m_list(settingsFile) {}

    // The alias's parameters as NAME=VALUE lines; AliasError when there is no
    // such alias.
    QStringList GetAliasParams(const QString &alias) const;
    // Replaces the values of the alias's parameters that the list names and
    // leaves the others; AliasError when there is no such alias.
    void ModifyAlias(const QString &alias, const QStringList &params);
    // Points an alias at a folder, entering it when missing: the start-up and
    // the change of data folder keep TARVELLO and QUIRATMP current. Written
    // only when the folder differs (folder names keep their case here), so that the
    // list is not rewritten at every start.
    void SetAliasPath(const QString &alias, const QString &folder);

    core::AliasList &list() { return m_list; }

private:
    bool knows(const QString &alias) const;
    QString pathOf(const QString &alias) const;
    void store(const QString &alias, const QString &folder);

    core::AliasList m_list;
    // Changes made in session mode, by upper-case alias name.
    QMap<QString, QString> m_session;
};

} // namespace shell
