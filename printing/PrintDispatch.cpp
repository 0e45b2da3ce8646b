/*
 * Chooses and drives a document's print output. FindPrintModule takes the file from a *REPORT*
 * rule in the customer's notes, falling back to the document type's DLLSTAMPA column, and
 * OutputKindOf maps that file's extension to a library, a template or a text layout.
 * BuildPrintCopies refills the temporary Test01 and Dett01 tables from the header and lines in one
 * transaction. ResolveOutputFile finds a template or layout file, copying a shipped one into the
 * program folder. RunPrintModule loads a library and calls its Go function, and DocumentPdfPath
 * names a document's PDF.
 */
#include "printing/PrintDispatch.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/RowWriter.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace printing {

namespace {

// A comma list with double-quote quoting ("a","b c",d); items trimmed.
QStringList commaItems(const QString &text)
{
    QStringList items;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Inside quotes, a doubled quote gives one literal quote, so "x""y" reads as x"y. Any
            // other quote only toggles quoting and is dropped.
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u',' && !quoted) {
            items << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last item is always appended, so "" gives one empty item and "a," gives "a" and "".
    items << cur.trimmed();
    return items;
}

QString extensionOf(const QString &file)
{
    const QString suffix = QFileInfo(file.trimmed()).suffix();
    // The text after the last dot, upper-cased with a leading dot: "doc.rtm" gives ".RTM", and a
    // name without a suffix gives "".
    return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

// On a NOCALC line these columns are zeroed in the print copy.
const QStringList PriceFields{QStringLiteral("PREZZO"),  QStringLiteral("RICEXT"),   QStringLiteral("SCOEXT"),
                              QStringLiteral("PREZZO1"), QStringLiteral("SCONTO1"), QStringLiteral("RICARICO"),
                              QStringLiteral("PREZZO2")};

} // namespace

std::optional<QString> CustomerPrintRule(const QString &note, const QString &type)
{
    std::optional<QString> result;
    // Each line break style counts. Every matching line overrides the one before it, so the last
    // matching *REPORT* line wins, whether it names "*" or the type.
    for (const QString &raw : note.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (!line.toUpper().startsWith(QLatin1String("*REPORT*")))
            continue;
        // What follows the 8-character tag is a comma list of type (or "*") and file. For type
        // FAT, "*REPORT* FAT, fattura.rtm" gives "fattura.rtm", compared without regard to case.
        const QStringList items = commaItems(line.mid(8));
        if (items.size() < 2 || items[1].isEmpty())
            continue;
        if (items[0] == QLatin1String("*") || items[0].compare(type.trimmed(), Qt::CaseInsensitive) == 0)
            result = items[1];
    }
    return result;
}

PrintModule FindPrintModule(core::TDati &dati, const QString &customer, const QString &type)
{
    PrintModule m;
    engine::Database &db = dati.database();
    // An unknown customer gives a null value, whose empty text holds no rule.
    const QVariant note = db.scalar(QStringLiteral("SELECT NOTE FROM %1 WHERE CODICE = ?")
                                        .arg(db.qualifiedName(db.table(QStringLiteral("CLI00.DBF")))),
                                    {customer});
    if (const auto rule = CustomerPrintRule(note.toString(), type)) {
        m.file = *rule;
        m.extension = extensionOf(*rule);
        m.fromType = false;
        m.found = true;
    }
    // A rule always has a non-empty file, so the type's module is looked up only when no rule
    // applied. An unknown type leaves found false and file empty.
    if (m.file.isEmpty()) {
        engine::Statement st = db.prepare(QStringLiteral("SELECT DLLSTAMPA FROM %1 WHERE DOC = ?")
                                              .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
        st.bind(1, type);
        if (st.next()) {
            m.file = st.value(0).toString().trimmed();
            m.extension = extensionOf(m.file);
            m.fromType = true;
            m.found = true;
        }
    }
    return m;
}

OutputKind OutputKindOf(const PrintModule &module)
{
    const QString ext = module.extension;
    // The order of the checks matters. "STAMPA" (no extension) is a Library, an empty file is the
    // default Template, ".PRN" is a TextLayout, and any other extension, such as ".TXT", is None.
    if (ext == QLatin1String(".DLL") || (ext.isEmpty() && !module.file.trimmed().isEmpty()))
        return OutputKind::Library;
    if (ext == QLatin1String(".RTM") || module.file.trimmed().isEmpty())
        return OutputKind::Template;
    if (ext == QLatin1String(".PRN"))
        return OutputKind::TextLayout;
    return OutputKind::None;
}

void BuildPrintCopies(core::TDatiTmp &tmp, engine::Dataset &header, engine::Dataset &lines,
                      const core::WorkingTotals::Values &working)
{
    engine::Database &db = tmp.database();
    // The open state is saved, and both datasets are closed before their tables are emptied. Only
    // those that were open are reopened afterwards, so they read the new rows.
    const bool test01Open = tmp.Test01->isActive();
    const bool dett01Open = tmp.Dett01->isActive();
    tmp.Test01->close();
    tmp.Dett01->close();
    {
        // Commit comes only after both tables are written; an exception leaves the block before
        // it.
        engine::Transaction t(db);
        engine::TableStore store = db.tables();
        store.empty(QStringLiteral("Test01.dbf"));
        store.empty(QStringLiteral("Dett01.dbf"));

        // The header row: every field copied by name.
        engine::RowWriter head(db, db.table(QStringLiteral("Test01.dbf")));
        // An inactive or empty header leaves Test01 empty. Calculated fields and names that Test01
        // lacks are skipped.
        if (header.isActive() && !header.isEmpty()) {
            for (engine::Field *f : header.fields())
                if (!f->isCalculated() && head.indexOf(f->name()) >= 0)
                    head.set(f->name(), f->value());
            // The working totals are set after the header fields, so for the same name they
            // replace the header's value.
            for (const auto &[field, value] : working)
                if (head.indexOf(field) >= 0)
                    head.set(field, value);
            head.insert();
        }

        // The printable lines, in the dataset's order.
        engine::RowWriter row(db, db.table(QStringLiteral("Dett01.dbf")));
        if (lines.isActive()) {
            // Controls are disabled during the walk. If an exception occurs they are re-enabled
            // and it is rethrown, without returning to the bookmark.
            const engine::Bookmark mark = lines.bookmark();
            lines.disableControls();
            try {
                for (lines.first(); !lines.eof(); lines.next()) {
                    auto value = [&](const char *name) {
                        const engine::Field *f = lines.findField(QLatin1String(name));
                        return f ? f->value() : QVariant();
                    };
                    // A NOPRINT line is skipped whole, together with its recycling row.
                    if (value("NOPRINT").toBool())
                        continue;
                    const bool noCalc = value("NOCALC").toBool();
                    row.clear();
                    for (engine::Field *f : lines.fields())
                        if (!f->isCalculated() && row.indexOf(f->name()) >= 0)
                            row.set(f->name(), f->value());
                    if (noCalc)
                        for (const QString &p : PriceFields)
                            if (row.indexOf(p) >= 0)
                                row.set(p, 0.0);
                    row.insert();
                    const double raee = value("RAEE").toDouble();
                    // The recycling charge's row: the charge of one piece as its
                    // unit price, so that quantity times price gives its amount.
                    if (!noCalc && raee != 0) {
                        const double qta = value("QTA").toDouble();
                        row.clear();
                        const QVariantList fixed{
                            value("NUMERO"), qint64(-1), value("RIGA").toDouble() + 1,
                            QStringLiteral("Fuori listino"), QStringLiteral("Fuori listino"),
                            QStringLiteral("Fuori listino"), QStringLiteral("Eco contributo RAEE"),
                            QStringLiteral("NR"), qta, 1.0, raee, raee, qta * raee, 0.0, 0.0, false, raee, 0.0,
                            value("CSP"), value("IVA")};
                        const QStringList names{QStringLiteral("NUMERO"),   QStringLiteral("AUTOINC"),
                                                QStringLiteral("RIGA"),     QStringLiteral("LISTEST"),
                                                QStringLiteral("LISTINO"),  QStringLiteral("CODARTF"),
                                                QStringLiteral("DESCRIZION"), QStringLiteral("UM"),
                                                QStringLiteral("QTA"),      QStringLiteral("NPEZZI"),
                                                QStringLiteral("PREZZO"),   QStringLiteral("PREZZO1"),
                                                QStringLiteral("PREZZO2"),  QStringLiteral("RICARICO"),
                                                QStringLiteral("SCONTO1"),  QStringLiteral("FIX"),
                                                QStringLiteral("COSTUNI"),  QStringLiteral("RAEE"),
                                                QStringLiteral("CSP"),      QStringLiteral("IVA")};
                        for (int i = 0; i < names.size(); ++i)
                            if (row.indexOf(names[i]) >= 0)
                                row.set(names[i], fixed[i]);
                        row.insert();
                    }
                }
            } catch (...) {
                lines.enableControls();
                throw;
            }
            // The cursor returns to the saved line only when the bookmark is still valid.
            if (mark.valid && lines.bookmarkValid(mark))
                lines.gotoBookmark(mark);
            lines.enableControls();
        }
        t.commit();
    }
    if (test01Open)
        tmp.Test01->open();
    if (dett01Open)
        tmp.Dett01->open();
}

QString ResolveOutputFile(const QString &file, const QString &programFolder, const QString &shippedFolder)
{
    const QString name = file.trimmed();
    // Blank input gives an empty path.
    if (name.isEmpty())
        return {};
    if (name.contains(u'/') || name.contains(u'\\')) {
        const QString path = QFileInfo(QDir::fromNativeSeparators(name)).absoluteFilePath();
        if (QFileInfo::exists(path))
            return path;
        // A path that is gone (a moved installation, another machine's
        // folder): the file of that name in the program folder, or shipped.
        const QString bare = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
        // The bare name has no separator, so the recursion takes the program-folder branch. For
        // "C:\old\Doc.rtm" missing, it tries "Doc.rtm" there. If that is missing too, the original
        // absolute path is returned.
        const QString moved = bare.isEmpty() ? QString() : ResolveOutputFile(bare, programFolder, shippedFolder);
        return !moved.isEmpty() && QFileInfo::exists(moved) ? moved : path;
    }
    const QString local = QDir(programFolder).filePath(name);
    // A file found only among the shipped files is copied into the program folder, creating the
    // folder if needed, and made owner-writable and readable by the rest. The program-folder path
    // is returned whether or not it exists.
    if (!QFileInfo::exists(local) && !shippedFolder.isEmpty()) {
        const QString shipped = QDir(shippedFolder).filePath(name);
        if (QFileInfo::exists(shipped)) {
            QDir().mkpath(programFolder);
            if (core::CopyFileOver(shipped, local))
                QFile(local).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
        }
    }
    return local;
}

bool RunPrintModule(const QString &file, const QString &moduleFolder, platform::IUserInteraction *ui)
{
    // Only the bare name counts: a module is never loaded from a path taken from the data.
    QString name = QFileInfo(QDir::fromNativeSeparators(file.trimmed()).replace(u'\\', u'/')).fileName();
    // ".DLL" is dropped in any case so that QLibrary can append the platform's suffix itself.
    if (name.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive))
        name.chop(4);
    QLibrary library;
    if (!name.isEmpty() && !moduleFolder.isEmpty())
        library.setFileName(QDir(moduleFolder).absoluteFilePath(name));
    // A blank name, a blank folder or a failed load all give the same warning, shown only when
    // there is a ui, and return false.
    if (name.isEmpty() || moduleFolder.isEmpty() || !library.load()) {
        if (ui)
            ui->showWarning(QStringLiteral("Modulo stampa non trovato."));
        return false;
    }
    using Go = void (*)();
    // The exported symbol "Go" is called as a function taking and returning nothing; if it is
    // missing, the library is unloaded before the warning.
    auto go = reinterpret_cast<Go>(library.resolve("Go"));
    if (!go) {
        library.unload();
        if (ui)
            ui->showWarning(QStringLiteral("Impossibile caricare modulo stampa."));
        return false;
    }
    // The library is unloaded on every exit; an exception from Go is rethrown after unloading.
    try {
        go();
    } catch (...) {
        library.unload();
        throw;
    }
    library.unload();
    return true;
}

QString DocumentPdfPath(const QString &year, const QString &type, const QString &number, const QString &dataFolder,
                        const QString &workstationFolder)
{
    // If any part is blank, the workstation's single Documento.pdf is used. Otherwise the path is
    // Documenti/type/year/ under the data folder, with the number passed through core::PadZeroLeft
    // to 15.
    if (year.trimmed().isEmpty() || type.trimmed().isEmpty() || number.trimmed().isEmpty())
        return QDir(workstationFolder).filePath(QStringLiteral("Documento.pdf"));
    return QDir(dataFolder).filePath(QStringLiteral("Documenti/%1/%2/Documento %3.pdf")
                                         .arg(type, year, core::PadZeroLeft(number, 15)));
}

} // namespace printing
