#pragma once

#include <QString>

#include <functional>

#include <QDialog>
class QPushButton;
class QSpinBox;

namespace engine {
class Database;
}

namespace shell {

class Session;

// The highest document number of a year in the document headers (doct00)
// among every document type that numbers in the series (DOC00 CODNUM); 0
// when there is none. Numbers compare as numbers ("10" after "9"),
// and a suffix after the number ("12/A") is not part of it.
qint64 MaxDocumentNumber(engine::Database &db, const QString &year, const QString &series);

// The working-year change of the whole installation: every document type's
// numerator (DOC00 CODNUM) becomes the year followed by its own series, and
// each numerator of the new year (Num00) holds the last number its series
// used in that year, made when missing. All in one write transaction:
// `beforeCommit` runs inside it (the caller writes the year into the settings
// there), and a failure anywhere, there included, leaves the tables as they
// were. Running it twice gives the same tables. `afterRow` (tests) runs after
// each document type is moved.
struct WorkingYearChange {
    std::function<void()> beforeCommit;
    std::function<void(int row)> afterRow;
};
void ChangeWorkingYear(engine::Database &db, const QString &year, const WorkingYearChange &hooks = {});

// The year as the program keeps it: four digits, or empty when the text is
// no whole number from 1000 to 9999.
QString WorkingYearText(double value);

// "Gestione anno contabile": the working year of the installation, from the
// program folder's Tarvello.ini. OK stores the new year and moves the
// numbering (ChangeWorkingYear); the caller then runs the stock
// recomputation of the current year.
class TFGestAnno : public QDialog {
    Q_OBJECT
public:
    TFGestAnno(Session &session, engine::Database &db, QWidget *parent = nullptr);

    // Reads [Tarvello] Anno of the program folder (default 1000). False, with
    // `error` set, when the stored year is no whole number.
    bool FormShow(QString *error = nullptr);
    // Stores the year and moves the numbering; false when the change failed
    // (nothing changed, `error` says why).
    bool BitBtn1Click(QString *error = nullptr);
    // The year the last OK stored.
    QString Year() const { return m_year; }

    QSpinBox *EAnno = nullptr;
    QPushButton *BitBtn1 = nullptr;
    // Tests: passed to the change.
    WorkingYearChange hooks;
    // Failures of the OK button, shown to the user.
    std::function<void(const QString &)> reportError;
    // Asked with the new year before anything changes; false closes the
    // dialog with nothing changed.
    std::function<bool(const QString &year)> confirmYear;

private:
    Session &m_session;
    engine::Database &m_db;
    QString m_year;
};

} // namespace shell
