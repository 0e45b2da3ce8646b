#pragma once

#include "cashbook/MovementView.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class Database;
class Dataset;
class DataSource;
class Query;
class Table;
} // namespace engine

namespace cashbook {

// The currency of a movement posted without one: "EUR" from the euro date
// on, "LIT" before it and without a date.
QString CurrencyFor(const QDate &dtem, const QDate &euroDate);

// The cash book's data module: the movements, the three vocabularies of the
// detail form, the cash book's own instalments and read-only views of the
// main program's document types, customers and document headers. Every
// dataset is closed when the module is made; the main window opens them.
class TDati : public QObject {
    Q_OBJECT
public:
    explicit TDati(engine::Database &db, QObject *parent = nullptr);
    ~TDati() override;

    engine::Database &database() const { return m_db; }

    engine::Table *TContab = nullptr;   // MOVIMENT.DBF on DTEM
    engine::Table *TAree = nullptr;     // AREE.DBF on AREA
    engine::Table *TOggetti = nullptr;  // OGGETTI.DBF on OGGETTI (AREA+OGGE)
    engine::Table *TMezzi = nullptr;    // MEZZI.DBF on MEZZ
    engine::Table *Scadenze = nullptr;  // scadenze.DBF on IMPORT
    engine::Table *Doc00 = nullptr;     // DOC00.DBF on DOC (read only)
    engine::Table *Cli00 = nullptr;     // CLI00.DBF on RAGIONE (read only)
    engine::Query *Query = nullptr;     // document headers of one type (read only)
    engine::DataSource *DSContab = nullptr;
    engine::DataSource *DSScadenze = nullptr;

    // The movement view (mode, year, month, day, week) and its caption.
    MovementView View;
    QString FilterCaption;
    // When true, inserting or editing a movement opens the detail form.
    bool ShowDetail = false;
    // The document whose instalments the instalment form shows.
    QString ScadTipoDoc;
    QString ScadAnno;
    QString ScadNmro;
    // The first date whose movements are in euro (set by the main window).
    QDate EuroDate{2002, 1, 1};

    // Shows the detail form on the movement being inserted (false) or edited
    // (true); set by the main window.
    std::function<void(bool editMode)> showDetailForm;

    // Opens the movements limited to the current view.
    void openContab();
    // Applies the view to the open movements.
    void applyView();

    // The areas, the means of payment and the objects of an area, in index order.
    QStringList areas() const;
    QStringList means() const;
    QStringList objectsOf(const QString &area) const;
    // Adds the values of a confirmed movement to the vocabularies when new
    // (trimmed; empty values add nothing), in one transaction.
    void addToVocabularies(const QString &area, const QString &object, const QString &means);

    // Limits the instalments to the movement's document and opens them.
    void openInstalments(const QString &tipoDoc, const QString &anno, const QString &nmro);
    void closeInstalments();

    // Posts the movement a person typed (the detail form's OK): one without
    // an amount, or with a zero amount and no description, is refused with a
    // message that says so, and nothing is stored.
    void PostTypedMovement();
    // Why a typed movement without an amount is not kept.
    static inline const QString MissingAmount = QStringLiteral(
        "«Importo»: il movimento non ha un importo e non viene registrato.\nScrivere l'importo, oppure scegliere Annulla.");

    // Event handlers.
    void TContabCalcFields(engine::Dataset &ds);
    void TContabAfterInsert(engine::Dataset &ds);
    void TContabAfterEdit(engine::Dataset &ds);
    void TContabBeforePost(engine::Dataset &ds);
    bool ScadenzeFilterRecord(engine::Dataset &ds);
    // Refuses an instalment with no document type, year or number at all.
    void ScadenzeBeforePost(engine::Dataset &ds);

private:
    engine::Table *makeTable(const QString &name, const QString &fileName, const QString &index,
                             bool readOnly = false);

    engine::Database &m_db;
    bool m_postingTyped = false;
};

} // namespace cashbook
