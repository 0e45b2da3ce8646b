#pragma once

// The three satellite programs of the suite as commands of a random walk:
// Cassolva (the cash book) and Orvetta (a supplier's price list) started in
// this process as their main() starts them, each on a database connection of
// its own on the walk's data folder, and worked through what their windows
// offer; MarbenoBackup backing the data folder up and restoring an archive
// into a new folder, whose database must hold what the data folder held when
// it was backed up. Every file a satellite is given to write (a report's PDF,
// a print, an archive, a restored folder, Orvetta's settings and price list)
// lies in the walk's scratch folder.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QDialog;
class QWidget;

namespace platform {
class IUserInteraction;
}

namespace testsupport {

// The fields of a window a random hand may fill: text boxes that take
// typing, check boxes, lists and grids, combo boxes (not the one inside a
// text box), each visible and enabled.
inline QList<QWidget *> FillableFields(QWidget &w)
{
    QList<QWidget *> fields;
    for (QWidget *c : w.findChildren<QWidget *>())
        if (c->isVisible() && c->isEnabled()
            && ((qobject_cast<QLineEdit *>(c) && !static_cast<QLineEdit *>(c)->isReadOnly())
                || qobject_cast<QCheckBox *>(c) || qobject_cast<QAbstractItemView *>(c)
                || (qobject_cast<QComboBox *>(c) && !qobject_cast<QLineEdit *>(c->parentWidget()))))
            fields << c;
    return fields;
}

class SatelliteWalk {
public:
    struct Context {
        QString programFolder;     // the suite's program folder (Cassolva registers itself there)
        QString workstationFolder; // Tarvello's workstation folder
        QString dataFolder;        // the data folder the programs share
        QString scratchFolder;     // the walk's own temporary folder: every file written goes here
        platform::IUserInteraction *person = nullptr; // answers questions at random
        // Works a dialog at random and gives its result; when empty, the
        // walk's own random hands (work() below) do it.
        std::function<int(QDialog &)> work;
        QRandomGenerator *rng = nullptr;
        QStringList *log = nullptr; // what each command did, one indented line per event
    };

    explicit SatelliteWalk(Context context);
    ~SatelliteWalk();
    SatelliteWalk(const SatelliteWalk &) = delete;
    SatelliteWalk &operator=(const SatelliteWalk &) = delete;

    using Command = std::pair<QString, std::function<void()>>;
    // The commands a person can give now: those of the satellite windows
    // open (their actions, visible buttons, a grid cell clicked or double
    // clicked, keys on a grid, a value typed in a field), and "start
    // Cassolva", "start Orvetta", "MarbenoBackup/backup" and, once a backup
    // is complete, "MarbenoBackup/restore into a new folder and compare".
    // Names begin with "Cassolva/", "Orvetta/" or "MarbenoBackup/". A program
    // the person closed is let go here.
    QList<Command> commands();

    // The satellite windows open now: the walk leaves them open between its
    // steps (it closes only stray dialogs).
    QList<QWidget *> windows() const;

    // Faults the commands found since the last call: a restored database
    // that differs from the data folder as it was backed up (the first
    // difference named), a print or a PDF that is no PDF. Empty when none.
    QStringList takeFaults();

    // Closes whatever is open.
    void finish();

    // Works a dialog as Context::work does (or, without one, at random).
    int work(QDialog &dialog);

    // How many steps each program took.
    int steps(const QString &program) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
