/*
 * Moves the open document in and out of files. Export writes three files sharing a base name, each
 * whole through QSaveFile and in Windows-1252: an ".es1" holding the window title, a "
 * (Testata).txt" with the header's field names and values (its totals taken from the working
 * lines), and a " (Dettaglio).txt" with one record per working line. Importing into the open
 * document reads both text files in full, then rewrites the header in one transaction that takes
 * the stored lines' stock back under the old causal and applies it under the new one, and finally
 * replaces the working lines. ImportDocumentFiles builds a new stored document from a file set,
 * renumbered when a type is given, in a single transaction. Work blocks are saved from the working
 * lines, or inserted into them after a preview; the four File actions reach these through
 * DocumentCommands::guarded.
 */
#include "documents/DocumentFiles.h"

#include "core/BlockFile.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/EngineRoutines.h"
#include "core/Recalc.h"
#include "core/Stock.h"
#include "core/ExchangeText.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/TFPreviewBlocco.h"
#include "documents/TFormTipi.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "shell/MessageDialog.h"
#include "shell/PrintCommands.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace documents {

namespace {

using core::ExchangeText::Record;

// Fields an exchange file leaves out: the document's identity, the line
// numbering and state, and the unit amount.
const QStringList HeaderLeftOut = {QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("TIPODOC"),
                                   QStringLiteral("NUMERO")};
// The names are compared after upper-casing, so a field spelled "Numero" is left out as well.
const QStringList LinesLeftOut = {QStringLiteral("NUMERO"), QStringLiteral("AUTOINC"), QStringLiteral("STATO"),
                                  QStringLiteral("PREZZO3")};
// What a lines file may name besides stored fields: the working line's figures
// (written for the programs that read the file, never read back as data).
const QStringList LineFigures = {QStringLiteral("PREZZO3"), QStringLiteral("UTILE"), QStringLiteral("UTILEPERC")};
// Never read from a lines file: the numbering and state the importer gives.
const QStringList LinesNotRead = QStringList{QStringLiteral("AUTOINC"), QStringLiteral("STATO"),
                                             QStringLiteral("NUMERO")} + LineFigures;

// The header's stored fields in the table's order.
QList<engine::Field *> headerFields(const engine::Dataset &d)
{
    QList<engine::Field *> out;
    // Calculated fields are never written: they hold figures the dataset works out, not stored
    // data.
    for (engine::Field *f : d.fields())
        if (!f->isCalculated() && !HeaderLeftOut.contains(f->name().toUpper()))
            out << f;
    return out;
}

// The working line's fields in their declared order (with its figures), then
// any stored field added since.
QList<engine::Field *> lineFields(const engine::Dataset &d)
{
    QList<engine::Field *> out;
    // The declared order comes first; stored fields it does not name follow in the dataset's
    // order, matched by exact name.
    QStringList names = core::BlockFile::FieldOrder(d);
    for (engine::Field *f : d.fields())
        if (!f->isCalculated() && !names.contains(f->name()))
            names << f->name();
    for (const QString &name : names)
        if (!LinesLeftOut.contains(name.toUpper()))
            out << d.findField(name);
    return out;
}

// Every record becomes one CR LF-ended line converted to Windows-1252, so each file written here
// uses that encoding.
QByteArray recordLine(const QStringList &items)
{
    return core::BlockFile::ToWindows1252(core::ExchangeText::Line(items) + QStringLiteral("\r\n"));
}

QStringList namesOf(const QList<engine::Field *> &fields)
{
    QStringList names;
    // namesOf and valuesOf walk the same list, so the names line and each values line match column
    // for column.
    for (const engine::Field *f : fields)
        names << f->name();
    return names;
}

QStringList valuesOf(const QList<engine::Field *> &fields)
{
    QStringList values;
    for (const engine::Field *f : fields)
        values << core::ExchangeText::Text(*f);
    return values;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The short-circuit skips the commit after a failed open or a short write, so the earlier file
    // on disk stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The records of an exchange text file; false with the reason when it cannot
// be read or is damaged.
bool readRecords(const QString &path, QList<Record> *records, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    // The parser's own reason gets the file name in front, like the open failure above.
    if (!core::ExchangeText::Parse(file.readAll(), records, error)) {
        *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), *error);
        return false;
    }
    // An empty file is refused, so callers may read records[0] as the names line without checking.
    if (records->isEmpty()) {
        *error = QStringLiteral("%1: il file è vuoto.").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

// The name of a file set's member: the chosen name without its extension,
// then the member's own ending.
QString memberOf(const QString &fileName, const QString &ending)
{
    const QFileInfo info(fileName);
    // completeBaseName drops only the last suffix: "C:/x/doc.v2.es1" with " (Testata).txt" gives
    // "C:/x/doc.v2 (Testata).txt".
    return info.dir().filePath(info.completeBaseName() + ending);
}

// Assigns a record's values to the named fields of a row in insert or edit
// state; false with the reason at the first that does not fit.
bool assignRecord(engine::Dataset &d, const QStringList &names, const Record &record, const QStringList &skipped,
                  QString *error)
{
    // Extra items beyond the names are ignored; too few fail at once, e.g. 5 names against 4
    // values.
    if (record.items.size() < names.size()) {
        *error = QStringLiteral("riga %1: mancano dei valori").arg(record.line);
        return false;
    }
    for (int i = 0; i < names.size(); ++i) {
        // Names are trimmed, so padded column names still match, and the skip list is checked in
        // upper case.
        const QString name = names[i].trimmed();
        if (skipped.contains(name.toUpper()))
            continue;
        engine::Field *f = d.findField(name);
        // A calculated field is passed over before the missing-field check, so a file may name
        // figures that are not stored.
        if (f && f->isCalculated())
            continue; // a figure the dataset works out itself
        if (!f) {
            *error = QStringLiteral("riga %1: il campo %2 non esiste").arg(record.line).arg(name);
            return false;
        }
        // Fields before a failing one are already assigned; the caller must cancel the row to undo
        // them.
        if (!core::ExchangeText::Assign(*f, record.items[i])) {
            *error = QStringLiteral("riga %1: valore non valido per %2: \"%3\"")
                         .arg(record.line)
                         .arg(name, record.items[i]);
            return false;
        }
    }
    return true;
}

} // namespace

// Parented to the commands object, so it is destroyed with it; m_commands must outlive every
// connected action.
DocumentFiles::DocumentFiles(DocumentCommands &commands) : QObject(&commands), m_commands(commands)
{
    setObjectName(QStringLiteral("DocumentFiles"));
    shell::TFTarvello &window = commands.main();
    // The default chooser ignores the suffix argument and turns the dialog's empty cancel result
    // into nullopt.
    chooseSaveFile = [&window](const QString &title, const QString &filter,
                               const QString &) -> std::optional<QString> {
        const QString file = QFileDialog::getSaveFileName(&window, title, QString(), filter);
        if (file.isEmpty())
            return std::nullopt;
        return file;
    };
    const std::pair<const char *, void (DocumentFiles::*)()> commandsOf[] = {
        {"FileEsporta", &DocumentFiles::FileEsportaExecute},
        {"FileImporta", &DocumentFiles::FileImportaExecute},
        {"FileSalvaBlocco", &DocumentFiles::FileSalvaBloccoExecute},
        {"InserisciBlocco", &DocumentFiles::InserisciBloccoExecute},
    };
    for (const auto &[name, slot] : commandsOf) {
        // Actions the window lacks are skipped; those found are enabled, whatever state they had.
        QAction *a = window.Action(QString::fromLatin1(name));
        if (!a)
            continue;
        a->setEnabled(true);
        // The slot is captured by value, and guarded shows an escaping error instead of letting it
        // leave the Qt event loop.
        connect(a, &QAction::triggered, this,
                [this, slot = slot] { m_commands.guarded([this, slot] { (this->*slot)(); }); });
    }
    // Printing asks the open document's forms for the header and the recalculation.
    if (auto *print = window.findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"))) {
        print->editHeader = [&commands] { return commands.EditHeader(); };
        print->recalcDialog = [&commands] { commands.CalcoliDocumentoExecute(); };
        print->isDocumentReadOnly = [&commands] { return commands.IsDocumentReadOnly(); };
        // The customer reports take their type from the document-type chooser.
        print->chooseType = [&commands](const QString &caption, QString *description) {
            // No kind filter or exclusion, with the VAT-inclusive column shown; cancelling returns
            // an empty code and leaves the description untouched.
            const std::optional<DocumentType> type = commands.chooseType(caption, {}, {}, true);
            if (!type)
                return QString();
            if (description)
                *description = type->description;
            return type->code;
        };
    }
}

bool DocumentFiles::haveDocument()
{
    // PositionHeader runs only when the session has an internal number (0 or more), thanks to the
    // short-circuit.
    if (m_commands.host().session().NrInt() >= 0 && m_commands.PositionHeader())
        return true;
    m_commands.main().ShowWarning(QStringLiteral("Nessun documento aperto."));
    return false;
}

std::optional<QString> DocumentFiles::chooseOpen(const QString &title, const QString &filter, const QString &suffix)
{
    std::optional<QString> file = m_commands.host().chooseFile(title, filter);
    // The suffix is added only to a name that has none and does not already exist, so "doc"
    // becomes "doc.es1" unless a file called "doc" is there.
    if (file && QFileInfo(*file).suffix().isEmpty() && !QFileInfo::exists(*file))
        *file += QLatin1Char('.') + suffix;
    return file;
}

// ---- exchange files ---------------------------------------------------------------------

void DocumentFiles::FileEsportaExecute()
{
    if (!haveDocument())
        return;
    std::optional<QString> file = chooseSaveFile(QStringLiteral("Esportazione documento"),
                                                 QStringLiteral("File Tarvello (*.es1)"), QStringLiteral("es1"));
    if (!file)
        return;
    // A name with another extension keeps it; ExportDocument swaps it for the member endings
    // anyway, so "doc.txt" still writes "doc.es1".
    if (QFileInfo(*file).suffix().isEmpty())
        *file += QStringLiteral(".es1");
    ExportDocument(*file);
}

// True only when all three files were written; each failure gets its own warning.
bool DocumentFiles::ExportDocument(const QString &fileName)
{
    shell::TFTarvello &window = m_commands.main();
    core::TDatiTmp &tmp = m_commands.host().tmp();
    engine::Table &header = *m_commands.host().dati().DocT00;
    bool ok = true;
    // Each file is written whole or not at all; a failure does not stop the next one.
    if (!writeWhole(memberOf(fileName, QStringLiteral(".es1")), recordLine({window.windowTitle()}))) {
        window.ShowWarning(QStringLiteral("Non posso salvare il file Inizializzazione."));
        ok = false;
    }
    // The header values come from DocT00's current row, which haveDocument has positioned on the
    // open document.
    const QList<engine::Field *> head = headerFields(header);
    // The header with the totals of the working lines written beside it.
    QStringList headValues = valuesOf(head);
    // Each working total replaces the value of the header column of the same name (any case);
    // totals naming no column are dropped.
    for (const auto &[name, value] : m_commands.host().dati().workingTotals().For(header))
        for (int i = 0; i < head.size(); ++i)
            if (head[i]->name().compare(name, Qt::CaseInsensitive) == 0)
                headValues[i] = core::ExchangeText::Text(*head[i], value);
    if (!writeWhole(memberOf(fileName, QStringLiteral(" (Testata).txt")),
                    recordLine(namesOf(head)) + recordLine(headValues))) {
        window.ShowWarning(QStringLiteral("Non posso salvare il file Testata."));
        ok = false;
    }
    engine::Table &lines = *tmp.Documento;
    if (!lines.isActive())
        lines.open();
    const QList<engine::Field *> fields = lineFields(lines);
    QByteArray detail = recordLine(namesOf(fields));
    // The bookmark and the disabled controls let the walk over the rows leave the lines grid where
    // it was.
    const engine::Bookmark mark = lines.bookmark();
    lines.disableControls();
    for (lines.first(); !lines.eof(); lines.next())
        detail += recordLine(valuesOf(fields));
    // When the marked row has gone, the table stays past its last row.
    if (mark.valid && lines.bookmarkValid(mark))
        lines.gotoBookmark(mark);
    lines.enableControls();
    if (!writeWhole(memberOf(fileName, QStringLiteral(" (Dettaglio).txt")), detail)) {
        window.ShowWarning(QStringLiteral("Non posso salvare il file Dettaglio."));
        ok = false;
    }
    return ok;
}

void DocumentFiles::FileImportaExecute()
{
    if (!haveDocument())
        return;
    // The question comes before the file choice, so a "No" asks for nothing more.
    if (m_commands.main().AskQuestion(
            QStringLiteral("Attenzione. Il documento corrente verrà sovrascritto.\nContinuare ?"), shell::mtWarning,
            shell::mbYesNo) != shell::mrYes)
        return;
    // The user picks the ".es1", but only the two text files derived from its name are read.
    const std::optional<QString> file = chooseOpen(QStringLiteral("Importazione documento"),
                                                   QStringLiteral("File Tarvello (*.es1);;Tutti i file (*)"),
                                                   QStringLiteral("es1"));
    if (file)
        ImportIntoCurrentDocument(*file);
}

bool DocumentFiles::ImportIntoCurrentDocument(const QString &fileName)
{
    shell::TFTarvello &window = m_commands.main();
    // Checked again because this is also called directly, not just from the File command; a
    // read-only document shows its reason.
    if (!haveDocument() || m_commands.IsDocumentReadOnly())
        return false;
    // Both files are read whole first: a damaged one changes nothing.
    QList<Record> head, detail;
    QString error;
    if (!readRecords(memberOf(fileName, QStringLiteral(" (Testata).txt")), &head, &error)) {
        window.ShowWarning(QStringLiteral("Non posso caricare il file Testata.\n") + error);
        return false;
    }
    // The header file needs a names line and a values line at least as long.
    if (head.size() < 2 || head[1].items.size() < head[0].items.size()) {
        window.ShowWarning(QStringLiteral("Non posso caricare il file Testata.\nMancano i valori della testata."));
        return false;
    }
    if (!readRecords(memberOf(fileName, QStringLiteral(" (Dettaglio).txt")), &detail, &error)) {
        window.ShowWarning(QStringLiteral("Non posso caricare il file Dettaglio.\n") + error);
        return false;
    }

    // The header: every named field, or none of them.
    engine::Table &h = *m_commands.host().dati().DocT00;
    // Taken before any change: every imported line is tied to the open document's internal number.
    const qint64 nrInt = m_commands.host().session().NrInt();
    bool headerRead = false;
    try {
        // The stored lines stay until the save, under the header the file
        // gives: their stock goes back under the old causal, date and
        // currency and moves again under the new ones, with the header in
        // one transaction.
        engine::Transaction tx(m_commands.host().dati().database(), engine::Database::TransactionMode::Immediate);
        core::TDatiTmp &tmp = m_commands.host().tmp();
        core::Stock stock(
            m_commands.host().dati().database(),
            [&tmp](const QString &f, const QString &t, double v, const QString &m, double st) {
                return tmp.ConvertAmount(f, t, v, m, st);
            },
            m_commands.host().ui());
        // The old causal is read before the file's values replace it, so the stock goes back
        // exactly as it was moved.
        m_commands.moveStoredLinesStock(h.fieldByName(QStringLiteral("COD_CAUS")).asString(), -1, &stock);
        h.edit();
        // Only NUMERO is skipped here: a file that names ANNO, NUMDOC or TIPODOC sets them, though
        // this program's export leaves them out.
        if (assignRecord(h, head[0].items, head[1], {QStringLiteral("NUMERO")}, &error)) {
            // The file's figures are not the calculation of the lines the
            // document takes until "Calcola documento" runs on them.
            if (const engine::Field *calculated = h.findField(QStringLiteral("CALCOLATO")))
                h.fieldByName(calculated->name()).setValue(false);
            h.post();
            // The new causal is applied after the post and inside the same transaction, so the
            // header and the stock change together.
            m_commands.moveStoredLinesStock(h.fieldByName(QStringLiteral("COD_CAUS")).asString(), +1, &stock);
            tx.commit();
            headerRead = true;
        }
    } catch (const engine::AbortException &) {
        // An abort leaves the reason empty, so the warning below shows only its first line.
        error.clear();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // This cancels an edit left open by a failed assignment or by an exception.
    if (h.isEditing())
        h.cancel();
    engine::Table &articles = *m_commands.host().dati().Listini;
    // The article table is reread after the header's transaction, but only while browsing, so a
    // pending edit there is kept.
    if (articles.isActive() && articles.state() == engine::Dataset::State::Browse)
        articles.refresh();
    m_commands.PositionHeader();
    // A failed header does not stop the lines below from being replaced.
    if (!headerRead)
        window.ShowWarning(QStringLiteral("Non posso caricare il file Testata.\n") + error);

    // The lines: the present ones are cancelled (the save removes them from
    // the stored document), the file's are added as new lines.
    core::TDatiTmp &tmp = m_commands.host().tmp();
    engine::Table &d = *tmp.Documento;
    if (!d.isActive())
        d.open();
    QStringList dropped;
    // The check is turned off for these removals and additions and turned back on on every exit,
    // the rethrow included.
    tmp.setCheckDelRiga(false);
    d.disableControls();
    try {
        // The count bounds the loop: with 3 rows and a first row refusing removal, three tries are
        // made and that row stays.
        for (int n = d.recordCount(); n > 0 && !d.isEmpty(); --n) {
            d.first();
            try {
                d.remove();
            } catch (const engine::AbortException &) {
            }
        }
        // readRecords guarantees a names line; a file with nothing after it leaves the document
        // without lines.
        const QStringList names = detail[0].items;
        for (int i = 1; i < detail.size(); ++i) {
            QString reason;
            try {
                d.append();
                if (assignRecord(d, names, detail[i], LinesNotRead, &reason)) {
                    // NUMERO is in LinesNotRead, so it is set here, after the file's values, to
                    // the open document's number.
                    d.fieldByName(QStringLiteral("NUMERO")).setValue(nrInt);
                    d.post();
                    continue;
                }
            } catch (const engine::AbortException &) {
                reason = QStringLiteral("riga %1 non accettata").arg(detail[i].line);
            } catch (const std::exception &e) {
                reason = QStringLiteral("riga %1: %2").arg(detail[i].line).arg(QString::fromUtf8(e.what()));
            }
            // A row refused midway is cancelled before the next append, and its reason is
            // collected instead.
            if (d.isEditing())
                d.cancel();
            dropped << reason;
        }
    } catch (...) {
        tmp.setCheckDelRiga(true);
        d.enableControls();
        throw;
    }
    tmp.setCheckDelRiga(true);
    d.first();
    d.enableControls();
    core::DocumentSession &s = m_commands.host().session();
    // Marked changed so the save prompt runs, and not calculated, because the file's lines have
    // not been priced here.
    s.SetModificato(true);
    s.SetCalcolato(false);
    m_commands.ShowHypotheticalTotal();
    if (!dropped.isEmpty())
        window.ShowWarning(QStringLiteral("Righe del file Dettaglio non importate:\n") + dropped.join(QLatin1Char('\n')));
    // True only when the header was read and every line was accepted.
    return headerRead && dropped.isEmpty();
}

// ---- a file set as a new stored document -------------------------------------------------

qint64 DocumentFiles::ImportDocumentFiles(const QString &prefix, const QString &type, bool copyCustomer)
{
    shell::TFTarvello &window = m_commands.main();
    Host &host = m_commands.host();
    core::TDati &dati = host.dati();
    engine::Database &db = dati.database();

    // A prefix with a folder is read where it says; a bare one from the program folder.
    QString p = prefix;
    // Backslashes become slashes, so a Windows path counts as having a folder.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(p);
    // "C:\in\ord.txt" reads from "C:/in/ord"; a bare "ord.txt" is read as "ord" in the program
    // folder.
    const QString base = p.contains(QLatin1Char('/')) ? info.dir().filePath(info.completeBaseName())
                                                      : QDir(window.session().DirPrg()).filePath(info.completeBaseName());
    QList<Record> head, detail;
    QString error;
    // These members have no space before the parenthesis, unlike memberOf's: "ord" reads
    // "ord(Testata).txt".
    if (!readRecords(base + QStringLiteral("(Testata).txt"), &head, &error) || head.size() < 2) {
        window.ShowWarning(QStringLiteral("Non posso caricare il file Testata.\n") + error);
        return -1;
    }
    if (!readRecords(base + QStringLiteral("(Dettaglio).txt"), &detail, &error)) {
        window.ShowWarning(QStringLiteral("Non posso caricare il file Dettaglio.\n") + error);
        return -1;
    }

    QString year, number;
    if (!type.trimmed().isEmpty()) {
        bool progressive = false;
        year = window.GetWorkingYear();
        // Given a type, the document gets the working year and that type's next number; the
        // progressive flag is not used here.
        host.store().NextDocNumber(type.trimmed(), year, number, progressive);
    }
    engine::Table &h = *dati.DocT00;
    // A pending header edit is dropped so that append starts from a clean state.
    if (h.isEditing())
        h.cancel();
    qint64 numero = -1;
    // Names the file the warning will blame; it turns to "Dettaglio" once the header is posted.
    QString failedFile = QStringLiteral("Testata");
    try {
        // Header, lines, stock and numbering are stored together or not at all.
        engine::Transaction tx(db);
        h.append();
        QStringList names = head[0].items;
        Record values = head[1];
        if (!type.trimmed().isEmpty()) {
            // Only columns the file names are overwritten; a file without TIPODOC, ANNO or NUMDOC
            // columns gets none of them.
            for (int i = 0; i < names.size() && i < values.items.size(); ++i) {
                const QString name = names[i].trimmed().toUpper();
                if (name == QLatin1String("TIPODOC"))
                    values.items[i] = type.trimmed();
                else if (name == QLatin1String("ANNO"))
                    values.items[i] = year;
                else if (name == QLatin1String("NUMDOC"))
                    values.items[i] = core::DocumentStore::StoredNumber(number);
            }
        }
        // Throwing leaves the transaction uncommitted and carries the reason to the warning.
        if (!assignRecord(h, names, values, {QStringLiteral("NUMERO")}, &error))
            throw engine::EngineError(error);
        // A header file without its year: the document is of the year it is numbered in.
        if (!year.isEmpty() && h.fieldByName(QStringLiteral("ANNO")).asString().trimmed().isEmpty())
            h.fieldByName(QStringLiteral("ANNO")).setValue(year);
        const auto named = [&](const char *field) {
            for (const QString &n : names)
                if (n.trimmed().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Kept only when the file named them, so the numbering below advances just for a number
        // the document really took.
        const QString storedType = named("TIPODOC") ? h.fieldByName(QStringLiteral("TIPODOC")).asString() : QString();
        const QString storedNumber = named("NUMDOC") ? h.fieldByName(QStringLiteral("NUMDOC")).asString() : QString();
        const QString customer = h.fieldByName(QStringLiteral("CODCLI")).asString();
        QString counterpart = host.session().ControPartita();
        // When the customer is found, the header takes its data and IBAN, and the counterpart
        // comes from the type and customer instead of the session.
        if (copyCustomer && m_commands.FillHeaderCustomer(h, customer, true))
            counterpart = dati.GetDocCSP(h.fieldByName(QStringLiteral("TIPODOC")).asString(), customer.trimmed());
        // Unless the terms are fixed, up to six instalments are recomputed in EUR from the
        // header's date, total and VAT.
        if (!h.fieldByName(QStringLiteral("FIXPAG")).asBoolean()) {
            const core::Instalments due = host.recalc().ComputeInstalments(
                h.fieldByName(QStringLiteral("CODPAG")).asString(), QStringLiteral("EUR"),
                h.fieldByName(QStringLiteral("DATA")).asDate(), h.fieldByName(QStringLiteral("TOTALEEURO")).asFloat(),
                h.fieldByName(QStringLiteral("IVA")).asFloat());
            for (int n = 0; n < 6; ++n) {
                const bool dated = due.dates[n].isValid();
                // A slot without a date keeps its old date but gets a 0 amount.
                if (dated)
                    h.fieldByName(QStringLiteral("SCAD%1").arg(n + 1)).setValue(due.dates[n]);
                h.fieldByName(QStringLiteral("IMP%1").arg(n + 1)).setValue(dated ? due.amounts[n] : 0.0);
            }
        }
        h.post();
        // Read back after the post: the lines below link to the header by this number.
        numero = h.fieldByName(QStringLiteral("NUMERO")).asInteger();

        // The lines, with the working copy's defaults and rules.
        failedFile = QStringLiteral("Dettaglio");
        // The stored lines table is used directly; the working copy of the open document is not
        // touched.
        engine::Table lines(db);
        lines.setTableName(QStringLiteral("docd00.DBF"));
        lines.open();
        const QString job = h.fieldByName(QStringLiteral("CCOMMESSA")).asString();
        const QString defaultVat = host.session().cIvaDefault();
        for (int i = 1; i < detail.size(); ++i) {
            lines.append();
            // The defaults are set before the file's values, so any the file gives override them.
            lines.fieldByName(QStringLiteral("FIX")).setValue(false);
            lines.fieldByName(QStringLiteral("NPEZZI")).setValue(1);
            lines.fieldByName(QStringLiteral("CCOMMESSA")).setValue(job);
            lines.fieldByName(QStringLiteral("CSP")).setValue(counterpart);
            if (!assignRecord(lines, detail[0].items, detail[i], LinesNotRead, &error))
                throw engine::EngineError(error);
            lines.fieldByName(QStringLiteral("NUMERO")).setValue(numero);
            // The total cost is always recomputed: QTA 3 and COSTUNI 2.5 give 7.5, whatever the
            // file said.
            lines.fieldByName(QStringLiteral("COSTTOT"))
                .setValue(lines.fieldByName(QStringLiteral("QTA")).asFloat() *
                          lines.fieldByName(QStringLiteral("COSTUNI")).asFloat());
            // A file value of 0 pieces goes back to 1, and an empty VAT code takes the session's
            // default.
            if (lines.fieldByName(QStringLiteral("NPEZZI")).asInteger() == 0)
                lines.fieldByName(QStringLiteral("NPEZZI")).setValue(1);
            if (lines.fieldByName(QStringLiteral("IVA")).asString().trimmed().isEmpty())
                lines.fieldByName(QStringLiteral("IVA")).setValue(defaultVat);
            core::AssignAutoIncrement(lines, host.ui(), QStringLiteral("Tarvello"), QStringLiteral("AUTOINC"), 1, 1);
            lines.post();
        }
        lines.close();
        // DocT00 is on the new header: its lines move the stock by its causal.
        m_commands.moveStoredLinesStock(h.fieldByName(QStringLiteral("COD_CAUS")).asString(), +1);
        if (!storedType.trimmed().isEmpty() && !storedNumber.trimmed().isEmpty())
            host.store().SetDocNumber(storedType.trimmed(), storedNumber.trimmed());
        tx.commit();
    } catch (const engine::AbortException &) {
        // Any failure reports -1, even after a post: the uncommitted number is not handed out.
        numero = -1;
        error.clear();
    } catch (const std::exception &e) {
        numero = -1;
        error = QString::fromUtf8(e.what());
    }
    if (h.isEditing())
        h.cancel();
    // The header table is reread so the committed document, or its absence after a failure, shows.
    if (h.isActive())
        h.refresh();
    m_commands.PositionHeader();
    if (numero < 0)
        window.ShowWarning(QStringLiteral("Non posso caricare il file %1.\n").arg(failedFile) + error);
    return numero;
}

// ---- work blocks ------------------------------------------------------------------------

void DocumentFiles::FileSalvaBloccoExecute()
{
    if (!haveDocument())
        return;
    std::optional<QString> file = chooseSaveFile(QStringLiteral("Salva blocco"),
                                                 QStringLiteral("File blocco Tarvello (*.bl1)"), QStringLiteral("bl1"));
    if (!file)
        return;
    if (QFileInfo(*file).suffix().isEmpty())
        *file += QStringLiteral(".bl1");
    core::TDatiTmp &tmp = m_commands.host().tmp();
    if (!tmp.Documento->isActive())
        tmp.Documento->open();
    // The block file is written from all the working lines of the open document.
    tmp.SaveBlockFile(*tmp.Documento, *file);
}

// The second argument is not used; the block is loaded into the preview table whatever its
// extension.
bool DocumentFiles::PreviewWorkBlock(const QString &fileName, const QString &)
{
    core::TDatiTmp &tmp = m_commands.host().tmp();
    bool accepted = false;
    try {
        if (!tmp.LoadBlockPreview(fileName)) {
            m_commands.main().ShowWarning(QStringLiteral("Non posso caricare il file blocco."));
        } else {
            TFPreviewBlocco form(*tmp.Blocco, fileName, &m_commands.main());
            // Only OK in the preview form counts as accepting the block.
            accepted = m_commands.host().run(form) == QDialog::Accepted;
        }
    } catch (...) {
        // The preview table is emptied on every exit, an escaping error included, so no block is
        // left behind for a later preview.
        tmp.Blocco->emptyTable();
        throw;
    }
    tmp.Blocco->emptyTable();
    return accepted;
}

void DocumentFiles::InserisciBloccoExecute()
{
    if (!haveDocument() || m_commands.IsDocumentReadOnly())
        return;
    const std::optional<QString> file = chooseOpen(
        QStringLiteral("Inserisci blocco"),
        QStringLiteral("File blocco Tarvello (*.bl1);;File blocco formato precedente (*.blk);;Tutti i files (*)"),
        QStringLiteral("bl1"));
    // Nothing is inserted unless the preview was accepted.
    if (!file || !PreviewWorkBlock(*file, QFileInfo(*file).suffix()))
        return;
    core::TDatiTmp &tmp = m_commands.host().tmp();
    // A negative count means the file could not be loaded; 0 added lines leaves the calculated
    // flag alone.
    const int added = tmp.InsertBlockFile(*file);
    if (added < 0)
        m_commands.main().ShowWarning(QStringLiteral("Non posso caricare il file blocco."));
    if (added > 0)
        m_commands.host().session().SetCalcolato(false);
    // The total is refreshed in every case, since a partial insert may have changed the lines.
    m_commands.ShowHypotheticalTotal();
}

} // namespace documents
