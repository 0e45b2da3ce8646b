#pragma once

#include <QString>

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
// new. The whole import is one transaction: it is written completely or not
// at all.
class DueDateImport {
public:
    struct Result {
        bool ok = false;
        int documents = 0;
        int written = 0;
    };

    DueDateImport(TDMTabelleScad &store, platform::IUserInteraction *ui, platform::IProgress *progress);

    Result ImportDueDates();

    // Whether the type's due-date flag (DOC00.SCADENZE) makes due dates, and of which kind.
    static bool MakesDueDates(const QString &flag);
    static bool IsActiveFlag(const QString &flag);

private:
    bool exists(const QVariant &numero, const QString &tipoDoc, const QString &codDoc, int rata,
                const QVariant &date) const;

    TDMTabelleScad &m_store;
    platform::IUserInteraction *m_ui;
    platform::IProgress *m_progress;
};

} // namespace duedates
