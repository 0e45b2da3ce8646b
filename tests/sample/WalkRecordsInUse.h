#pragma once

// Walk steps around records that documents use, and the printed invoices
// read back: a master record in use is deleted through its "Tabelle" list
// (the refusal must keep it), and every invoice printed to PDF has a totals
// box whose rows add up to its total. Then what is printed, archived or
// mailed is the document as stored: a document changed and not saved prints
// as a draft and is neither archived nor mailed; an invoice with every
// charge prints a box that names each and adds up; the documents' backup is
// not restored under a second workstation at work.

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "datafolders/TFRestoreDoc.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "printing/TFStampaDoc.h"
#include "shell/Session.h"
#include "shell/TFListaTab.h"
#include "shell/TFTarvello.h"
#include "ui/DBLookupCombo.h"
#include "tests/platform/TestSmtpServer.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace walk {

// The totals boxes of the invoices printed to PDF under `folder` since
// `since` that do not add up, each named: "Totale merce" and the rows after
// it up to "Imponibile", then up to "Totale documento" (or "Totale"), then
// the withholding up to "Netto a pagare". Without pdftotext, nothing.
// The text of a PDF's pages (pdftotext -layout); none without the tool.
inline QStringList pdfPages(const QString &path)
{
    static const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
}

// The rows of a page's totals box, from "Totale merce" to the amount due.
inline QList<std::pair<QString, double>> printedTotalsBox(const QString &page)
{
    static const QRegularExpression row(QStringLiteral(
        "(Totale merce|Sconto pag\\. [0-9,]+%|Spese con IVA|Imponibile|IVA|Bolli|Spese senza IVA|Totale documento|"
        "Ritenuta(?: [0-9,]+%)?|Netto a pagare|Totale)\\s+(?:EUR\\s+)?(-?[0-9.]+,[0-9]{2})\\s*$"));
    QList<std::pair<QString, double>> box;
    for (const QString &line : page.split(u'\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch() || (box.isEmpty() && m.captured(1) != QLatin1String("Totale merce")))
            continue;
        QString t = m.captured(2);
        box.append({m.captured(1), t.remove(u'.').replace(u',', u'.').toDouble()});
        if (m.captured(1) == QLatin1String("Netto a pagare") || m.captured(1) == QLatin1String("Totale"))
            break;
    }
    return box;
}

inline QStringList invoiceTotalsThatDoNotAddUp(const QString &folder, const QDateTime &since)
{
    QStringList out;
    static const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty() || folder.isEmpty())
        return out;
    static const QRegularExpression row(QStringLiteral(
        "(Totale merce|Sconto pag\\. [0-9,]+%|Spese con IVA|Imponibile|IVA|Bolli|Spese senza IVA|Totale documento|"
        "Ritenuta(?: [0-9,]+%)?|Netto a pagare|Totale)\\s+(?:EUR\\s+)?(-?[0-9.]+,[0-9]{2})\\s*$"));
    const auto amount = [](QString t) { return t.remove(u'.').replace(u',', u'.').toDouble(); };
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo i(it.next());
        if (i.lastModified() < since)
            continue;
        QProcess p;
        p.start(tool, {QStringLiteral("-layout"), i.absoluteFilePath(), QStringLiteral("-")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            continue; // an unreadable PDF is named by unreadablePdfs
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
        for (int page = 0; page < pages.size(); ++page) {
            // The box starts at "Totale merce" and ends at the amount due.
            double sum = 0;
            bool inBox = false;
            for (const QString &line : pages[page].split(u'\n')) {
                const QRegularExpressionMatch m = row.match(line);
                if (!m.hasMatch())
                    continue;
                const QString label = m.captured(1);
                const double value = amount(m.captured(2));
                if (label == QLatin1String("Totale merce")) {
                    inBox = true;
                    sum = value;
                    continue;
                }
                if (!inBox)
                    continue;
                const bool subtotal = label == QLatin1String("Imponibile") || label == QLatin1String("Totale documento")
                                      || label == QLatin1String("Netto a pagare") || label == QLatin1String("Totale");
                if (!subtotal) {
                    sum += value;
                    continue;
                }
                if (std::abs(sum - value) > 0.015)
                    out << QStringLiteral("%1, page %2: the printed \"%3\" %4 is not the rows above it added up (%5)")
                               .arg(i.absoluteFilePath())
                               .arg(page + 1)
                               .arg(label, m.captured(2))
                               .arg(sum, 0, 'f', 2);
                sum = value;
                if (label == QLatin1String("Netto a pagare") || label == QLatin1String("Totale"))
                    inBox = false;
            }
        }
    }
    return out;
}

// The steps: what the walk lends them.
class RecordsInUseSteps {
public:
    struct Context {
        std::function<engine::Database &()> db;
        std::function<void(const char *)> trigger;
        std::deque<std::function<void(QDialog &)>> *plan = nullptr;
        std::function<std::optional<bool>(const QString &)> *decide = nullptr;
        QRandomGenerator *rng = nullptr;
        QStringList *broken = nullptr;
    };
    explicit RecordsInUseSteps(Context c) : m(std::move(c)) {}

    static QList<std::pair<QString, std::function<void()>>> commands(Context c)
    {
        auto steps = std::make_shared<RecordsInUseSteps>(std::move(c));
        return {{QStringLiteral("a master record in use deleted through \"Tabelle\""),
                 [steps] { steps->deleteOneInUse(); }}};
    }

    // A table's list, a record that a document names picked, "Elimina" and
    // Yes to every question: the record must stay.
    void deleteOneInUse()
    {
        struct Kind {
            const char *command, *table, *key, *inUse;
        };
        static const Kind kinds[] = {
            {"TabellaCodiciIva", "IVA", "CODICEIVA", "SELECT DISTINCT IVA FROM docd00 WHERE TRIM(COALESCE(IVA, '')) <> ''"},
            {"TabellaClienti", "CLI00", "CODICE", "SELECT DISTINCT CODCLI FROM doct00 WHERE CODCLI LIKE 'C%'"},
            {"TabellaFornitori", "CLI00", "CODICE", "SELECT DISTINCT CODCLI FROM doct00 WHERE CODCLI LIKE 'F%'"},
            {"TabellaPagamenti", "PAG00", "CODICE", "SELECT DISTINCT CODPAG FROM doct00 WHERE TRIM(COALESCE(CODPAG, '')) <> ''"},
            {"TabellaBanche", "Banca", "CODBANCA",
             "SELECT DISTINCT CODBANCA FROM doct00 WHERE TRIM(COALESCE(CODBANCA, '')) <> ''"},
            {"TabellaMagazzino", "Listino", "CODICE",
             "SELECT DISTINCT CODART FROM docd00 WHERE LISTINO = 'Magazzino' AND TRIM(COALESCE(CODART, '')) <> ''"},
        };
        const Kind &k = kinds[m.rng->bounded(int(std::size(kinds)))];
        QStringList codes;
        engine::Statement st = m.db().prepare(QString::fromLatin1(k.inUse));
        while (st.next())
            codes << st.textValue(0).trimmed();
        if (codes.isEmpty())
            return;
        const QString code = codes[m.rng->bounded(int(codes.size()))];
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TRIM(%2) = ?1")
                                  .arg(QLatin1String(k.table), QLatin1String(k.key));
        if (m.db().scalar(count, {code}).toInt() == 0)
            return; // named but not in the table: the codes rule names it
        m.plan->push_back([k, code](QDialog &d) {
            auto *list = qobject_cast<shell::TFListaTab *>(&d);
            if (!list || !list->Table)
                return d.reject();
            if (!list->Table->locate(QLatin1String(k.key), {code}))
                return d.reject();
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn5")))
                QTest::mouseClick(b, Qt::LeftButton);
            d.reject();
        });
        *m.decide = [](const QString &) -> std::optional<bool> { return true; };
        m.trigger(k.command);
        *m.decide = nullptr;
        m.plan->clear();
        if (m.db().scalar(count, {code}).toInt() == 0)
            *m.broken << QStringLiteral("%1 \"%2\", which documents use, was deleted through \"%3\"")
                             .arg(QLatin1String(k.table), code, QLatin1String(k.command));
    }

private:
    Context m;
};

// What is printed, archived or mailed is the document as stored.
class AsStoredSteps {
public:
    struct Context {
        std::function<engine::Database &()> db;
        std::function<void(const char *)> trigger;
        std::function<shell::TFTarvello *()> window;
        // A new invoice to the customer through the usual route, calculated
        // and saved, left open; false when it was not made.
        std::function<bool(const QString &customer)> makeInvoice;
        std::deque<std::function<void(QDialog &)>> *plan = nullptr;
        std::function<std::optional<bool>(const QString &)> *decide = nullptr;
        QRandomGenerator *rng = nullptr;
        QStringList *broken = nullptr;
        QStringList *log = nullptr;
        QString printFolder;          // where the prints go
        QStringList programFolders;   // where archive copies go
        std::function<QStringList()> said; // what the person was shown in this step
    };
    explicit AsStoredSteps(Context c) : m(std::move(c)) {}

    // A document changed and not saved (not calculated, or calculated only),
    // "Stampa" and "EMail": printed as a draft when not calculated, never
    // archived, never mailed.
    void changedNotSavedPrintedAndMailed()
    {
        shell::TFTarvello *w = m.window();
        const QString customer = m.rng->bounded(2) ? QStringLiteral("C0001") : QStringLiteral("C0002");
        if (!w || !m.makeInvoice(customer) || !w->DocumentSession())
            return;
        const QString qty = QString::number(11 + m.rng->bounded(30));
        m.plan->clear();
        m.plan->push_back([qty](QDialog &d) {
            auto *editor = qobject_cast<documents::TFRiga *>(&d);
            if (!editor || !editor->Edit(QStringLiteral("QTA")))
                return d.reject();
            typeIn(editor->Edit(QStringLiteral("QTA")), qty);
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        *m.decide = [](const QString &) -> std::optional<bool> { return true; };
        m.trigger("DocumentoModificaRiga");
        m.plan->clear();
        core::DocumentSession &session = *w->DocumentSession();
        if (session.Calcolato() || !session.Modificato()) {
            // A new invoice, taken into no due dates and booked nowhere, is held by nothing.
            if (!m.said().filter(QStringLiteral("già importato in scadenziario")).isEmpty())
                *m.broken << QStringLiteral("a new invoice, taken into no due dates, was refused as held: %1")
                                 .arg(m.said().filter(QStringLiteral("già importato")).join(u' '));
            *m.log << QStringLiteral("      the line was not changed");
            *m.decide = nullptr;
            return;
        }
        const bool calculate = m.rng->bounded(2) == 0;
        if (calculate) {
            for (int i = 0; i < 4; ++i)
                m.plan->push_back(confirm);
            m.trigger("CalcoliDocumento");
            m.plan->clear();
        }
        const bool draft = !session.Calcolato();
        *m.log << QStringLiteral("      quantity %1, %2, not saved: printed and mailed")
                      .arg(qty, draft ? QStringLiteral("not calculated") : QStringLiteral("calculated"));
        // The mail goes to a local server; the archive copy is asked for.
        testsupport::TestSmtpServer server("walk", "walk");
        shell::Session &settings = w->session();
        const QStringList kept{settings.ServerSMTP(), settings.PortaSMTP(), settings.UserMail(), settings.PassWordMail(),
                               settings.EMailMittente()};
        settings.SetServerSMTP(QStringLiteral("127.0.0.1"));
        settings.SetPortaSMTP(QString::number(server.port()));
        settings.SetUserMail(QStringLiteral("walk"));
        settings.SetPassWordMail(QStringLiteral("walk"));
        settings.SetEMailMittente(QStringLiteral("ufficio@esempio.it"));
        const bool exported = w->GetProperties().getBool(QStringLiteral("cEsportaPDF"));
        w->GetProperties().setBool(QStringLiteral("cEsportaPDF"), true);
        const QStringList archives{QStringLiteral("*.pdf"), QStringLiteral("*.totale")};
        const auto archivedBefore = files(m.programFolders, archives);
        const auto printedBefore = files({m.printFolder}, {QStringLiteral("*.pdf")});
        // "No" to the calculation the print offers.
        *m.decide = [](const QString &text) -> std::optional<bool> {
            return !text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive);
        };
        m.plan->push_back([](QDialog &d) {
            auto *form = qobject_cast<printing::TFStampaDoc *>(&d);
            if (!form)
                return d.reject();
            QTest::mouseClick(form->Button3, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(form->Button4, Qt::LeftButton);
        });
        m.trigger("FileStampaDocumento");
        m.plan->clear();
        *m.decide = nullptr;
        w->GetProperties().setBool(QStringLiteral("cEsportaPDF"), exported);
        settings.SetServerSMTP(kept[0]);
        settings.SetPortaSMTP(kept[1]);
        settings.SetUserMail(kept[2]);
        settings.SetPassWordMail(kept[3]);
        settings.SetEMailMittente(kept[4]);

        if (!server.sessions().isEmpty())
            *m.broken << QStringLiteral("a document changed and not saved was mailed (%1 mails)").arg(server.sessions().size());
        for (const QString &path : written(archivedBefore, m.programFolders, archives))
            *m.broken << QStringLiteral("a document changed and not saved was archived: %1").arg(path);
        if (!draft)
            return;
        // The print, when the person chose a file for it, says it is a draft.
        for (const QString &path : written(printedBefore, {m.printFolder}, {QStringLiteral("*.pdf")})) {
            const QStringList pages = pdfPages(path);
            if (!pages.isEmpty() && !pages.first().contains(QLatin1String("BOZZA")))
                *m.broken << QStringLiteral("a document not calculated was printed without \"BOZZA\": %1").arg(path);
        }
    }

    // An invoice with a payment discount, collection charges at a VAT code
    // picked (taxable at a rate in use or a new one, exempt, out of scope),
    // stamp duty, document expenses and a withholding typed in its header,
    // calculated, saved and printed: the box names each and ends at the
    // stored total (the rows adding up are read after every step).
    void invoiceWithEveryChargePrinted()
    {
        shell::TFTarvello *w = m.window();
        if (!w || !m.makeInvoice(m.rng->bounded(2) ? QStringLiteral("C0002") : QStringLiteral("C0003")))
            return;
        static const char *codes[] = {"22", "10", "E15", "FCI"};
        const QString code = QString::fromLatin1(codes[m.rng->bounded(int(std::size(codes)))]);
        const QStringList typed{QString::number(1 + m.rng->bounded(3)), QString::number(2 + m.rng->bounded(6)), QStringLiteral("2"),
                                m.rng->bounded(2) ? QStringLiteral("1,50") : QStringLiteral("0"),
                                m.rng->bounded(2) ? QStringLiteral("20") : QStringLiteral("4")};
        *m.log << QStringLiteral("      payment discount %1%, collection charges %2 at \"%3\", stamps %4, expenses %5, "
                                 "withholding %6%")
                      .arg(typed[0], typed[1], code, typed[2], typed[3], typed[4]);
        m.plan->clear();
        m.plan->push_back([typed, code](QDialog &d) {
            auto *form = qobject_cast<documents::TFTDoc *>(&d);
            if (!form)
                return d.reject();
            const char *fields[] = {"SCPAG", "SPESEBANCA", "BOLLI", "SPESEDOC", "AL_RIT"};
            for (int i = 0; i < 5; ++i)
                if (QLineEdit *e = form->Edit(QLatin1String(fields[i]))) {
                    showPage(*form->PageControl1, e);
                    typeIn(e, typed[i]);
                }
            if (ui::DBLookupCombo *combo = form->ComboIvaSpBanca) {
                showPage(*form->PageControl1, combo);
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < combo->count() && !combo->currentText().startsWith(code + QStringLiteral(" - ")); ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
            }
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("Fine")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        *m.decide = [](const QString &) -> std::optional<bool> { return true; };
        m.trigger("FileTestata");
        m.plan->clear();
        for (int i = 0; i < 4; ++i)
            m.plan->push_back(confirm);
        m.trigger("CalcoliDocumento");
        m.plan->clear();
        m.trigger("FileSalva");
        const int numero = w->DocumentSession() ? w->DocumentSession()->NrInt() : -1;
        if (numero < 0 || (w->DocumentSession()->Modificato())) {
            *m.log << QStringLiteral("      the invoice was not saved");
            *m.decide = nullptr;
            return;
        }
        const auto printedBefore = files({m.printFolder}, {QStringLiteral("*.pdf")});
        m.plan->push_back([](QDialog &d) {
            auto *form = qobject_cast<printing::TFStampaDoc *>(&d);
            if (!form)
                return d.reject();
            QTest::mouseClick(form->Button3, Qt::LeftButton);
        });
        m.trigger("FileStampaDocumento");
        m.plan->clear();
        *m.decide = nullptr;
        const auto stored = [&](const char *field) {
            return m.db()
                .scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero})
                .toDouble();
        };
        for (const QString &path : written(printedBefore, {m.printFolder}, {QStringLiteral("*.pdf")})) {
            const QFileInfo f(path);
            const QStringList pages = pdfPages(path);
            if (pages.isEmpty())
                continue;
            const QList<std::pair<QString, double>> box = printedTotalsBox(pages.last());
            QStringList labels, rows;
            for (const auto &r : box) {
                labels << r.first;
                rows << QStringLiteral("%1 %2").arg(r.first).arg(r.second, 0, 'f', 2);
            }
            const auto named = [&](const QString &label, bool expected) {
                if (labels.filter(label).isEmpty() == expected)
                    *m.broken << QStringLiteral("%1: the printed totals %2 \"%3\" (%4)")
                                     .arg(f.absoluteFilePath(), expected ? QStringLiteral("lack") : QStringLiteral("hold"),
                                          label, labels.join(QStringLiteral(", ")));
            };
            named(QStringLiteral("Ritenuta"), stored("IMP_RIT") != 0);
            named(QStringLiteral("Bolli"), stored("BOLLI") != 0);
            named(QStringLiteral("Sconto pag."), std::abs(stored("NETTOMERCE") - stored("TOTMERCE")) > 0.005);
            if (box.isEmpty() || std::abs(box.last().second - stored("TOTALE")) > 0.005)
                *m.broken << QStringLiteral("%1: the printed amount due is not the stored total %2 (%3)")
                                 .arg(f.absoluteFilePath())
                                 .arg(stored("TOTALE"), 0, 'f', 2)
                                 .arg(rows.join(QStringLiteral(", ")));
        }
    }

    // "Backup documenti", a new invoice, then "Restore documenti" while
    // Semprulo, on a connection of its own, has the data folder open as a
    // second workstation would: refused, and nothing changed.
    void restoreWhileAnotherWorks()
    {
        *m.decide = [](const QString &) -> std::optional<bool> { return true; };
        m.trigger("ServiziBackupDocumenti");
        *m.decide = nullptr;
        m.makeInvoice(QStringLiteral("C0001"));
        const auto state = [this]() -> QString {
            return m.db()
                       .scalar(QStringLiteral("SELECT group_concat(NUMERO || ':' || TIPODOC || ':' || TRIM(NUMDOC) || ':' || "
                                              "COALESCE(TOTALE, 0), '|') FROM (SELECT * FROM doct00 ORDER BY NUMERO)"))
                       .toString()
                   + m.db()
                         .scalar(QStringLiteral("SELECT group_concat(CODNUM || '=' || COALESCE(NUM, 0), '|') FROM "
                                                "(SELECT * FROM Num00 ORDER BY CODNUM)"))
                         .toString()
                   + m.db().scalar(QStringLiteral("SELECT TOTAL(QUANT) FROM Listino")).toString();
        };
        const QString before = state();
        m.plan->clear();
        m.plan->push_back([](QDialog &d) {
            auto *form = qobject_cast<datafolders::TFRestoreDoc *>(&d);
            if (!form || form->ListView1->topLevelItemCount() == 0)
                return d.reject();
            form->ListView1->setCurrentItem(form->ListView1->topLevelItem(form->ListView1->topLevelItemCount() - 1));
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            if (form->isVisible())
                form->reject();
        });
        *m.decide = [](const QString &) -> std::optional<bool> { return true; };
        m.trigger("ServiziRestoreDocumenti");
        *m.decide = nullptr;
        m.plan->clear();
        if (state() != before)
            *m.broken << QStringLiteral("\"Restore documenti\" changed the documents while another workstation had the "
                                        "data folder open");
        if (m.said().filter(QStringLiteral("aperta da un'altra postazione")).isEmpty())
            *m.broken << QStringLiteral("\"Restore documenti\" with another workstation at work did not say it is refused");
    }

private:
    // The files under the folders matching the patterns, with the time each was written.
    static std::map<QString, QDateTime> files(const QStringList &folders, const QStringList &patterns)
    {
        std::map<QString, QDateTime> out;
        for (const QString &folder : folders)
            for (QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QFileInfo f(it.next());
                out[f.absoluteFilePath()] = f.lastModified();
            }
        return out;
    }
    // Those written since `before` was taken.
    static QStringList written(const std::map<QString, QDateTime> &before, const QStringList &folders,
                               const QStringList &patterns)
    {
        QStringList out;
        for (const auto &[path, when] : files(folders, patterns))
            if (const auto it = before.find(path); it == before.end() || it->second != when)
                out << path;
        return out;
    }
    static void confirm(QDialog &d)
    {
        if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Typed as a person does: the old text replaced, then the field left.
    static void typeIn(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    // The page of the tabs that holds the widget, shown.
    static void showPage(QTabWidget &tabs, QWidget *w)
    {
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.widget(i)->isAncestorOf(w))
                tabs.setCurrentIndex(i);
        QApplication::processEvents();
    }
    Context m;
};

} // namespace walk
