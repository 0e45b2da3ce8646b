#include "accounting/TWPrincipaleStampe.h"

#include "accounting/Journal.h"
#include "accounting/Ledger.h"
#include "accounting/TDM.h"
#include "accounting/TFImpStampa.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFPDC.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/VatRegisters.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace accounting {

TWPrincipaleStampe::TWPrincipaleStampe(TWPrincipale &window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("Stampe"));
    // An action by its name, inside a menu when one is named.
    auto enable = [this](const char *menu, const char *name, std::function<void()> f) {
        QObject *scope = menu ? static_cast<QObject *>(w.findChild<QMenu *>(QString::fromLatin1(menu))) : &w;
        if (!scope)
            return;
        for (QAction *a : scope->findChildren<QAction *>(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, f);
        }
    };
    enable("Stampagiornale1", "Anteprima1", [this]() { PrintJournal(true); });
    enable("Stampagiornale1", "Effettiva1", [this]() { PrintJournal(false); });
    w.BGiornale->setEnabled(true);
    connect(w.BGiornale, &QPushButton::clicked, this, [this]() { PrintJournal(true); });
    for (auto [menu, final] : {std::pair{"AnteprimaIVA1", false}, {"Stampabollato1", true}}) {
        enable(menu, "IVAVendite1", [this, final = final]() { PrintVatRegister(10, final); });
        enable(menu, "IVAAcquisti1", [this, final = final]() { PrintVatRegister(30, final); });
        enable(menu, "Corrispettivi1", [this, final = final]() { PrintVatRegister(20, final); });
    }
    enable("IVA1", "Resocontoannuale1", [this]() { PrintAnnualVatReport(); });
}

bool TWPrincipaleStampe::askOptions(bool ledgerBalances)
{
    if (w.askPrintOptions)
        return w.askPrintOptions();
    TFImpStampa options(w.ante().report(), w.workstationSettingsFile(), &w);
    options.setLedgerBalancesVisible(ledgerBalances);
    return options.exec() == QDialog::Accepted;
}

void TWPrincipaleStampe::show(const QString &caption, const std::function<void(TextReport &)> &build)
{
    TWAnte &ante = w.ante();
    TextReport &r = ante.report();
    r.Company = w.Company;
    try {
        build(r);
    } catch (const BooksError &e) {
        w.ui()->showWarning(e.text());
        return;
    }
    ante.refreshLines();
    if (!caption.isEmpty())
        ante.setWindowTitle(caption);
    if (w.showPreview)
        w.showPreview(ante);
    else
        ante.exec();
}

void TWPrincipaleStampe::PrintJournal(bool preview)
{
    const Period p = w.period();
    w.PrintReport(QStringLiteral("Giornale"), [&](TextReport &r) { Journal(w.dm()).Print(r, p, w.EuroDate, !preview); });
    if (!preview && w.dm().TRegistrazioni->isActive())
        w.dm().TRegistrazioni->refresh();
}

void TWPrincipaleStampe::PrintVatRegister(int libro, bool final)
{
    const Period p = w.period();
    TFIntIVA dialog(w.dm(), w.ui(), p.Year(), w.Conti.account(QStringLiteral("Erario_IVA")), &w);
    dialog.askPrintOptions = [this]() { return askOptions(); };
    const int result = w.execDialog ? w.execDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const int n = dialog.PeriodNumber();
    const QChar kind = dialog.Kind();
    if (n < 1 || n > (kind == QLatin1Char('T') ? 4 : 12)) {
        w.ui()->showWarning(QStringLiteral("Tipo intervallo non valido."));
        return;
    }
    VatRegisters vat(w.dm(), p, w.EuroDate);
    vat.ProtocolloAutomatico = w.ProtocolloAutomatico();
    vat.IvaDifferita = w.Conti.account(QStringLiteral("Iva_Differita"));
    vat.CreditoPrecedente = dialog.Settlement() ? dialog.CreditoPrecedente : 0;
    show(QStringLiteral("Libro IVA"), [&](TextReport &r) { vat.PrintVatRegister(r, libro, kind, n, final, dialog.Settlement()); });
    if (final && w.dm().TRegistrazioni->isActive())
        w.dm().TRegistrazioni->refresh();
}

void TWPrincipaleStampe::PrintAnnualVatReport()
{
    if (!askOptions())
        return;
    VatRegisters vat(w.dm(), w.period(), w.EuroDate);
    show(QStringLiteral("DENUNCIA ANNUALE IVA"), [&](TextReport &r) { vat.PrintAnnualVatReport(r); });
}

void TWPrincipaleStampe::configureChart(TFPDC &pdc)
{
    pdc.BitBtn5->setEnabled(true);
    pdc.printSelected = [this, &pdc](const Account *account) {
        const Period p = w.period();
        Ledger ledger(w.dm(), p, w.EuroDate);
        if (!account) {
            if (!askOptions())
                return;
            show(QStringLiteral("Piano dei CONTI"), [&](TextReport &r) { ledger.PrintChart(r, w.Company.Ragione); });
            return;
        }
        const Account a = *account;
        if (a.level() == 3) {
            if (!askOptions(true))
                return;
            show(QStringLiteral("Stampa PARTITARIO"), [&](TextReport &r) {
                double d = 0, av = 0;
                r.BeginReport();
                ledger.PrintPartitarioLedger(r, a.conto, a.sottoconto, a.partitario, a.descr, p.PeriodStart(),
                                             p.PeriodEnd(), d, av, r.PrintLedgerBalances);
                r.EndReport();
            });
            return;
        }
        if (!askOptions(true))
            return;
        ChartOfAccounts chart(w.dm().books());
        QList<Account> partitari;
        try {
            partitari = chart.partitari(a.conto, a.sottoconto);
        } catch (const BooksError &e) {
            w.ui()->showWarning(e.text());
            return;
        }
        const bool single = !partitari.isEmpty() && w.ui()->askYesNo(QStringLiteral("Vuoi stampare i partitari singolarmente?"));
        show(QStringLiteral("Stampa SOTTOCONTO"), [&](TextReport &r) {
            double d = 0, av = 0;
            r.BeginReport();
            if (!single) {
                ledger.PrintSottocontoLedger(r, a.conto, a.sottoconto, a.descr, p.PeriodStart(), p.PeriodEnd(), d, av,
                                             r.PrintLedgerBalances);
            } else {
                for (qsizetype i = 0; i < partitari.size(); ++i) {
                    const Account &pt = partitari[i];
                    ledger.PrintPartitarioLedger(r, pt.conto, pt.sottoconto, pt.partitario, pt.descr, p.PeriodStart(),
                                                 p.PeriodEnd(), d, av, r.PrintLedgerBalances);
                    if (i + 1 < partitari.size() && r.PageFull())
                        r.NewPage();
                }
            }
            r.EndReport();
        });
    };
    pdc.printOpenItems = [this](const Account &a) {
        if (!askOptions())
            return;
        Ledger ledger(w.dm(), w.period(), w.EuroDate);
        show(QStringLiteral("STAMPA PARTITE APERTE"), [&](TextReport &r) { ledger.PrintOpenItems(r, a.conto, a.sottoconto); });
    };
}

} // namespace accounting
