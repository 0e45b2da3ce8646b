#pragma once

// Walk steps around records that documents use, and the printed invoices
// read back: a master record in use is deleted through its "Tabelle" list
// (the refusal must keep it), and every invoice printed to PDF has a totals
// box whose rows add up to its total.

#include "engine/Database.h"
#include "engine/Statement.h"
#include "shell/TFListaTab.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace walk {

// The totals boxes of the invoices printed to PDF under `folder` since
// `since` that do not add up, each named: "Totale merce" and the rows after
// it up to "Imponibile", then up to "Totale documento" (or "Totale"), then
// the withholding up to "Netto a pagare". Without pdftotext, nothing.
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

} // namespace walk
