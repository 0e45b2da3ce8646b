#pragma once

// The company's record walked through the windows that show it, with
// Semprulo left open all along: another company typed in Tarvello's "Dati
// azienda", Semprulo's "Intestazione ditta" confirmed untouched, a name
// corrected alone in one window or the other, and Semprulo's journal printed
// after each. The walk keeps the record each window last left, computed
// with its own arithmetic from what the person typed, and names every field
// that changed without the person typing it: after the window, in the
// journal's header, and after any later step that worked no company window.

#include "accounting/TWAnte.h"
#include "core/CompanyData.h"
#include "engine/Database.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <functional>
#include <map>

namespace walk {

class CompanyWalk {
public:
    struct Hooks {
        std::function<engine::Database &()> db; // Tarvello's connection
        std::function<QString()> folder;         // the data folder worked on
        std::function<void(std::function<void(QDialog &)>)> plan; // works the next window opened
        std::function<bool()> datiAzienda;  // Tarvello's "Dati azienda"; false when not there
        std::function<bool()> intestazione; // Semprulo's "Intestazione ditta"
        std::function<bool()> journal;      // Semprulo's journal button
        QRandomGenerator *rng = nullptr;
        QStringList *log = nullptr;
        QStringList *broken = nullptr;
    };
    explicit CompanyWalk(Hooks hooks) : h(std::move(hooks)) {}

    // Set by the walk when the random person worked one of the windows that
    // write the company: what it left is the person's.
    bool windowWorked = false;

    static bool isCompanyWindow(const QDialog &d)
    {
        const QString name = d.objectName();
        return name == QLatin1String("TFDatiAzienda") || name == QLatin1String("FIntestazione")
               || name == QLatin1String("TFDatiRiba");
    }

    // Another company, typed whole in "Dati azienda" (the SIA code and the
    // account left as they are).
    void anotherCompany()
    {
        const core::CompanyData before = stored();
        core::CompanyData typed = randomCompany();
        core::CompanyData expected = typed;
        expected.siaCode = before.siaCode;
        expected.bankCode = before.bankCode;
        h.plan([typed](QDialog &d) {
            retype(d, "ERagione", typed.name);
            retype(d, "EIndirizzo", typed.address);
            retype(d, "ECap", typed.postCode);
            retype(d, "ECitta", typed.town);
            retype(d, "EProvincia", typed.province);
            retype(d, "EPartitaIVA", typed.vatNumber);
            retype(d, "ECodiceFiscale", typed.fiscalCode);
            ok(d);
        });
        if (!h.datiAzienda())
            return;
        after(QStringLiteral("\"Dati azienda\" with %1 typed").arg(typed.name), expected);
    }

    // Semprulo's "Intestazione ditta", confirmed as shown.
    void headerUntouched()
    {
        const core::CompanyData expected = stored();
        h.plan([](QDialog &d) { ok(d); });
        if (!h.intestazione())
            return;
        after(QStringLiteral("\"Intestazione ditta\" confirmed untouched"), expected);
    }

    // The name corrected alone, in Tarvello's window or in Semprulo's.
    void nameCorrected()
    {
        core::CompanyData expected = stored();
        if (expected.name.trimmed().isEmpty())
            return;
        static const char *const forms[] = {" SRL", " S.R.L.", " SNC", " S.N.C.", " & C."};
        QString name = expected.name.trimmed();
        for (const char *f : forms)
            if (name.endsWith(QLatin1String(f)))
                name.chop(int(qstrlen(f)));
        name = QString(name + QLatin1String(forms[h.rng->bounded(int(std::size(forms)))])).left(60);
        if (name == expected.name.trimmed())
            name = name.toLower();
        expected.name = name;
        const bool inTarvello = h.rng->bounded(2) == 0;
        h.plan([name](QDialog &d) {
            retype(d, "ERagione", name);
            ok(d);
        });
        if (!(inTarvello ? h.datiAzienda() : h.intestazione()))
            return;
        after(QStringLiteral("the name corrected to %1 in %2")
                  .arg(name, inTarvello ? QStringLiteral("\"Dati azienda\"") : QStringLiteral("\"Intestazione ditta\"")),
              expected);
    }

    // After any step: the record is the one last left, unless the person
    // worked a company window in it (then it is theirs) or a data folder
    // brought back an earlier one.
    void afterStep(const QString &step)
    {
        const QString folder = h.folder();
        const core::CompanyData now = stored();
        auto it = kept.find(folder);
        if (std::exchange(windowWorked, false) || it == kept.end()) {
            keep(folder, now);
            return;
        }
        if (fields(now) == fields(it->second))
            return;
        if (!history[folder].contains(fields(now).join(QLatin1Char('|'))))
            name(step, it->second, now);
        keep(folder, now);
    }

private:
    Hooks h;
    std::map<QString, core::CompanyData> kept;
    std::map<QString, QSet<QString>> history; // every record a window left, per folder

    static QStringList fields(const core::CompanyData &c)
    {
        return {c.name, c.address, c.postCode, c.town, c.province, c.vatNumber, c.fiscalCode, c.siaCode, c.bankCode};
    }
    core::CompanyData stored()
    {
        try {
            return core::ReadCompanyData(h.db());
        } catch (const std::exception &) {
            return {};
        }
    }
    void keep(const QString &folder, const core::CompanyData &c)
    {
        kept[folder] = c;
        history[folder].insert(fields(c).join(QLatin1Char('|')));
    }
    static void retype(QDialog &d, const char *field, const QString &text)
    {
        auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(field));
        if (!e)
            return;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    static void ok(QDialog &d)
    {
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            if (b->objectName() == QLatin1String("BOK")) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
    }
    // Each field that differs from what the person left.
    void name(const QString &when, const core::CompanyData &left, const core::CompanyData &now)
    {
        static const char *const columns[] = {"RAGSOC", "INDIRIZZO", "CAP",    "CITTA",   "PROVINCIA",
                                              "PIVA",   "CF",        "CODSIA", "CODBANCA"};
        const QStringList a = fields(left), b = fields(now);
        for (int i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                *h.broken << QStringLiteral("company: after %1, %2 is \"%3\" where the person left \"%4\": changed "
                                            "without the person typing it")
                                 .arg(when, QLatin1String(columns[i]), b[i], a[i]);
    }
    // The record after a window: what the person typed over what was there;
    // then the journal's header prints it.
    void after(const QString &what, const core::CompanyData &expected)
    {
        *h.log << QStringLiteral("      company: %1").arg(what);
        const core::CompanyData now = stored();
        name(what, expected, now);
        keep(h.folder(), now);
        journalHeader(what, now);
    }
    void journalHeader(const QString &what, const core::CompanyData &c)
    {
        QStringList lines;
        h.plan([](QDialog &options) {
            if (auto *box = options.findChild<QCheckBox *>(QStringLiteral("CBCompany")); box && !box->isChecked())
                box->setChecked(true);
            ok(options);
        });
        h.plan([&lines](QDialog &preview) {
            // The first page's heading: its first lines with text (a top
            // margin the person set comes before them).
            if (auto *ante = qobject_cast<accounting::TWAnte *>(&preview))
                for (int i = 0; i < ante->M->count() && lines.size() < 5; ++i)
                    if (!ante->M->item(i)->text().trimmed().isEmpty())
                        lines << ante->M->item(i)->text();
            preview.reject();
        });
        if (!h.journal() || lines.isEmpty()) {
            *h.log << QStringLiteral("      company: no journal printed");
            return;
        }
        *h.log << QStringLiteral("      company: the journal's header printed");
        const QString header = lines.join(QLatin1Char('\n'));
        for (const QString &text : QStringList{c.name.trimmed(), QStringLiteral("Partita IVA : ") + c.vatNumber.trimmed()})
            if (!header.contains(text))
                *h.broken << QStringLiteral("company: after %1, the journal's header does not print \"%2\":\n%3")
                                 .arg(what, text, header);
    }

    // A company a person could type: a valid VAT number, and no fiscal code,
    // the VAT number itself, or a person's 16-character code.
    core::CompanyData randomCompany()
    {
        QRandomGenerator &r = *h.rng;
        const auto letters = [&r](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QChar(u'A' + r.bounded(26));
            return s;
        };
        const auto digits = [&r](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QChar(u'0' + r.bounded(10));
            return s;
        };
        core::CompanyData c;
        c.name = letters(6) + QStringLiteral(" IMPIANTI SRL");
        c.address = QString(QStringLiteral("VIA ") + letters(7) + u' ' + QString::number(1 + r.bounded(99)));
        c.postCode = digits(5);
        c.town = letters(8);
        c.province = letters(2);
        c.vatNumber = withVatCheckDigit(digits(10));
        const int code = int(r.bounded(3));
        c.fiscalCode = code == 0 ? QString() : code == 1 ? c.vatNumber : withCheckCharacter(letters(6) + digits(2) + letters(1) + digits(2) + letters(1) + digits(3));
        return c;
    }
    static QString withVatCheckDigit(const QString &ten)
    {
        int sum = 0;
        for (int i = 0; i < 10; ++i) {
            int d = ten[i].digitValue();
            if (i % 2 == 1)
                d = d * 2 > 9 ? d * 2 - 9 : d * 2;
            sum += d;
        }
        return ten + QChar(u'0' + (10 - sum % 10) % 10);
    }
    static QString withCheckCharacter(const QString &fifteen)
    {
        static const int odd[] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
        int sum = 0;
        for (int i = 0; i < 15; ++i) {
            const QChar ch = fifteen[i];
            const int v = ch.isDigit() ? ch.digitValue() : ch.unicode() - 'A';
            sum += i % 2 == 0 ? odd[v] : v;
        }
        return fifteen + QChar(u'A' + sum % 26);
    }
};

} // namespace walk
