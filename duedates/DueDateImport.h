#pragma once

#include "duedates/TableRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform

namespace duedates {

class TDMTabelleScad;

// Takes the instalments that documents of the working year carry (SCAD1..6
// with IMP1..6 on the header) into the due-date register, one due date per
// instalment. A due date is known by its document (internal number NUMERO)
// and its instalment (RATA), so running the import again adds only what is
// new. An instalment whose customer, bank, terms, date or amount changed on
// the document moves its due date along while nothing has happened to it
// yet, and one the document no longer has goes; a due date already
// paid (even in part), merged into another or in a bank-receipt batch stays
// as it is and the user is told which. The whole import is one transaction:
// it is written completely or not at all.
class DueDateImport {
public:
    struct Result {
        bool ok = false;
        int documents = 0;
        int written = 0;
        int updated = 0;
        // Due dates of instalments the documents no longer have, deleted.
        int removed = 0;
        // The due dates that stay as they were although their instalment changed.
        QStringList kept;
        // The documents that make due dates and gave none, each with why.
        QStringList skipped;
    };

    DueDateImport(TDMTabelleScad &store, platform::IUserInteraction *ui, platform::IProgress *progress);

    Result ImportDueDates();

    // Whether the type's due-date flag (DOC00.SCADENZE) makes due dates, and of which kind.
    static bool MakesDueDates(const QString &flag);
    static bool IsActiveFlag(const QString &flag);
    // The reference of a document's due date (DESC1): the type's description,
    // " n. ", the number and " del " with the whole date. It fits the 40
    // characters of the bank file's reference: a longer description is cut
    // at a word (dropping a short linking word left at its end), never the
    // number or the date.
    static QString Reference(const QString &typeName, const QString &number, const QDate &date);
    // The channel (PAGCONRIBA) of a document's due date: its payment term's.
    // Money to pay back (a credit note) is never a bank receipt to collect:
    // a term's receipt mark becomes "N" on it.
    static QString Channel(const QString &flag, const QString &termChannel);

private:
    // The due date of a document's instalment (by NUMERO and RATA), or one
    // without the internal number (written by hand or by older imports) of the
    // same type, number and date.
    std::optional<Row> existing(const QVariant &numero, const QString &tipoDoc, const QString &codDoc, int rata,
                                const QVariant &date) const;
    // Deletes the due dates of the document `numero` whose instalment
    // (RATA) is not among `instalments`, when nothing has happened to them;
    // names the others in the result's kept ones.
    void dropInstalmentsGone(const QVariant &numero, const QStringList &instalments, Result &result);
    // Whether a due date may still follow its document: not paid, not merged, in no batch.
    bool untouched(const Row &dueDate) const;

    TDMTabelleScad &m_store;
    platform::IUserInteraction *m_ui;
    platform::IProgress *m_progress;
};

} // namespace duedates
