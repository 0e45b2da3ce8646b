/*
 * Moves the document numbering to a new working year. MaxDocumentNumber picks the document types
 * whose CODNUM series matches a given series, then keeps the largest leading number among their
 * headers of that year. ChangeWorkingYear rewrites each type's CODNUM as the year plus its series
 * inside one transaction. It then sets, or inserts, the Num00 row of that code to
 * MaxDocumentNumber's result. TFGestAnno loads the year from the settings file into a spin box. On
 * OK it runs the change with a beforeCommit step that writes the new year to the settings, and
 * puts the old year back if the commit then fails.
 */
#include "shell/WorkingYear.h"

#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"
#include "platform/IniFile.h"
#include "shell/Session.h"
#include "ui/NumberBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace shell {

namespace {

const QString TypeTable = QStringLiteral("DOC00.DBF");
const QString SeriesTable = QStringLiteral("Num00.dbf");
const QString HeaderTable = QStringLiteral("doct00.DBF");

// The leading whole number of a document number ("12/A" is 12); -1 when it
// does not start with one.
qint64 leadingNumber(const QString &text)
{
    // For "12/A" the scan stops at '/', so end is 2 and the result is 12. "A12" leaves an empty
    // prefix, which fails to parse and gives -1. A digit run too long for qint64 also fails and
    // gives -1.
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    bool ok = false;
    const qint64 n = t.left(end).toLongLong(&ok);
    return ok ? n : -1;
}

// Converts the value into the stored form of the named field, so the bound parameter matches what
// the table holds. The table must have that field, since the field definition is dereferenced.
QVariant stored(const engine::TableDef &table, const char *field, const QVariant &value)
{
    return engine::WriteRules::toStorage(*table.field(QString::fromLatin1(field)), value);
}

} // namespace

qint64 MaxDocumentNumber(engine::Database &db, const QString &year, const QString &series)
{
    // The types that number in the series: several types may share one
    // numerator (invoices, deferred invoices and credit notes), and its
    // counter must stay above every number any of them holds.
    const QString wanted = core::PadLeft(series, 2);
    QSet<QString> types, known;
    {
        const engine::TableDef &typeDef = db.table(TypeTable);
        engine::Statement st =
            db.prepare(QStringLiteral("SELECT DOC, CODNUM FROM %1").arg(db.qualifiedName(typeDef)));
        while (st.next()) {
            const QString doc = st.textValue(0).trimmed();
            known.insert(doc);
            // Characters 4 and 5 of CODNUM are the series, after the four-digit year: "202401" is
            // series "01".
            if (core::PadLeft(st.textValue(1).mid(4, 2), 2) == wanted)
                types.insert(doc);
        }
    }
    // Documents of a type named like the series that no type row claims
    // count for it too.
    if (!series.trimmed().isEmpty() && !known.contains(series.trimmed()))
        types.insert(series.trimmed());
    const engine::TableDef &headers = db.table(HeaderTable);
    qint64 highest = 0;
    // Prepared once, then reset and rebound for each type. IS also matches NULL against a NULL
    // parameter.
    engine::Statement st = db.prepare(QStringLiteral("SELECT NUMDOC FROM %1 WHERE ANNO IS ?1 AND TIPODOC IS ?2")
                                          .arg(db.qualifiedName(headers)));
    for (const QString &type : std::as_const(types)) {
        st.reset();
        st.bind(1, stored(headers, "ANNO", year));
        st.bind(2, stored(headers, "TIPODOC", type));
        while (st.next())
            highest = qMax(highest, leadingNumber(st.textValue(0)));
    }
    // Stays 0 when no header matches, because the -1 of a number without a leading integer never
    // raises it.
    return highest;
}

void ChangeWorkingYear(engine::Database &db, const QString &year, const WorkingYearChange &hooks)
{
    const engine::TableDef &types = db.table(TypeTable);
    const engine::TableDef &series = db.table(SeriesTable);
    // With year "2025", CODNUM "202401" becomes "202501".
    const QString prefix = core::PadZeroLeft(year, 4);

    // Everything below, the hooks included, runs inside tx. Only tx.commit() at the end makes the
    // changes stand.
    engine::Transaction tx(db);
    // The rows are read first and written after: a row's new code must not
    // bring it round again.
    QList<std::pair<qint64, QString>> rows;
    {
        engine::Statement st =
            db.prepare(QStringLiteral("SELECT rowid, CODNUM FROM %1 ORDER BY rowid").arg(db.qualifiedName(types)));
        while (st.next())
            rows.append({st.intValue(0), st.textValue(1)});
    }
    engine::RowWriter typeWriter(db, types, {QStringLiteral("CODNUM")});
    engine::RowWriter seriesWriter(db, series, {QStringLiteral("CODNUM"), QStringLiteral("NUM")});
    // The indexes given to set() follow each writer's column list. seriesWriter fills CODNUM and
    // NUM for new rows; numberWriter changes only NUM on an existing row.
    engine::RowWriter numberWriter(db, series, {QStringLiteral("NUM")});
    int done = 0;
    for (const auto &[rowid, codnum] : rows) {
        const QString code = core::PadLeft(codnum.mid(4, 2), 2);
        const QString next = prefix + code;
        typeWriter.set(0, next);
        typeWriter.update(rowid);

        // The numerator of the new code, made when missing, holds the series'
        // last number of that year.
        const qint64 last = MaxDocumentNumber(db, year, code);
        engine::Statement find = db.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE CODNUM IS ?1 ORDER BY rowid LIMIT 1")
                                                .arg(db.qualifiedName(series)));
        find.bind(1, stored(series, "CODNUM", next));
        // Only the lowest-rowid numerator with that code is updated. A second type of the same
        // series finds the row the first one inserted.
        if (find.next()) {
            numberWriter.set(0, last);
            numberWriter.update(find.intValue(0));
        } else {
            seriesWriter.set(0, next);
            seriesWriter.set(1, last);
            seriesWriter.insert();
        }
        ++done;
        if (hooks.afterRow)
            hooks.afterRow(done);
    }
    if (hooks.beforeCommit)
        hooks.beforeCommit();
    tx.commit();
}

QString WorkingYearText(double value)
{
    // 2024.5 rounds to 2025 and 999.6 to 1000, which is accepted. 9999.5 rounds to 10000 and gives
    // empty, as do NaN and infinity.
    const double rounded = std::round(value); // halves away from zero
    if (!std::isfinite(rounded) || rounded < 1000 || rounded > 9999)
        return QString();
    return QString::number(qint64(rounded));
}

// ---- TFGestAnno ----------------------------------------------------------------------

TFGestAnno::TFGestAnno(Session &session, engine::Database &db, QWidget *parent)
    : QDialog(parent), m_session(session), m_db(db)
{
    setObjectName(QStringLiteral("FGestAnno"));
    setWindowTitle(QStringLiteral("Gestione anno contabile"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Anno contabile"), this);
    EAnno = new ::ui::IntegerBox(this, nullptr);
    EAnno->setObjectName(QStringLiteral("EAnno"));
    // The same bounds as WorkingYearText, so a value the box accepts is not rejected there.
    EAnno->setRange(1000, 9999);
    EAnno->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    label->setBuddy(EAnno);
    row->addWidget(label);
    row->addWidget(EAnno, 1);
    layout->addLayout(row);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        QString error;
        // Turns text still being typed into the value before it is read.
        EAnno->interpretText();
        const QString year = WorkingYearText(EAnno->value());
        // The question is asked only for a valid year. An invalid one goes on to BitBtn1Click,
        // which supplies the error.
        if (!year.isEmpty() && confirmYear && !confirmYear(year)) {
            reject();
            return;
        }
        if (BitBtn1Click(&error)) {
            accept();
        } else if (reportError) {
            reportError(error);
        }
    });
}

bool TFGestAnno::FormShow(QString *error)
{
    const platform::IniFile ini(m_session.ProgramSettingsFile());
    // A missing key reads as "1000". setValue clamps a year outside 1000 to 9999 to the box's
    // range.
    const QString text = ini.readString(QStringLiteral("Tarvello"), QStringLiteral("Anno"), QStringLiteral("1000"));
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("L'anno contabile \"%1\" del file %2 non è un numero intero.")
                         .arg(text, m_session.ProgramSettingsFile());
        return false;
    }
    EAnno->setValue(year);
    adjustSize();
    return true;
}

bool TFGestAnno::BitBtn1Click(QString *error)
{
    EAnno->interpretText();
    const QString year = WorkingYearText(EAnno->value());
    if (year.isEmpty()) {
        if (error)
            *error = QStringLiteral("Anno contabile non valido.");
        return false;
    }
    // Read before the change so that a failed commit can restore it.
    const QString before = platform::IniFile(m_session.ProgramSettingsFile())
                               .readString(QStringLiteral("Tarvello"), QStringLiteral("Anno"));
    // The copy keeps afterRow; only beforeCommit is wrapped.
    WorkingYearChange change = hooks;
    bool written = false;
    // The year is written last inside the transaction: a settings file that
    // cannot be written leaves the tables as they were.
    change.beforeCommit = [&] {
        if (hooks.beforeCommit)
            hooks.beforeCommit();
        // If this write throws, written stays false, so the handler below does not restore the old
        // year.
        m_session.WriteWorkingYear(year);
        written = true;
    };
    try {
        ChangeWorkingYear(m_db, year, change);
    } catch (const std::exception &e) {
        // written is true only when the failure came after beforeCommit, that is from the commit
        // itself.
        if (written) {
            // The commit itself failed: the file gets its year back.
            try {
                // An error while restoring is swallowed so that the report below names the
                // original failure.
                m_session.WriteWorkingYear(before);
            } catch (const std::exception &) {
            }
        }
        if (error)
            *error = QStringLiteral("Impossibile cambiare l'anno contabile: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    // Set only on success, so Year() keeps the previous year after a failure.
    m_year = year;
    return true;
}

} // namespace shell
