/*
 * Attaches the printing, checking and year-end commands to the main window. The constructor finds
 * the window's menu actions by object name, enables them and connects each to a command. Most
 * print commands first ask the print options through askOptions, then fill the preview's single
 * shared TextReport through show, which reads the company afresh, turns a BooksError into a
 * warning and opens the preview. Every command reads the period, the euro date and the configured
 * accounts from the window when it runs, not when it is connected. After a final print or an
 * alignment, any active table is refreshed so its grid reads the rows again.
 */
#include "accounting/TWPrincipaleStampe.h"

#include "accounting/BalanceSheets.h"
#include "accounting/BooksChecks.h"
#include "accounting/Journal.h"
#include "accounting/Ledger.h"
#include "accounting/TDM.h"
#include "accounting/TFImpStampa.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFPDC.h"
#include "accounting/TFRicl.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TrialBalance.h"
#include "accounting/VatRegisters.h"
#include "accounting/YearEnd.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "ui/NumberBox.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>

namespace accounting {

// Parented to the window, so it is destroyed with the window and needs no other owner.
TWPrincipaleStampe::TWPrincipaleStampe(TWPrincipale &window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("Stampe"));
    // An action by its name, inside a menu when one is named.
    auto enable = [this](const char *menu, const char *name, std::function<void()> f) {
        // With a menu name, only actions under that menu are searched; with none, the whole window
        // is. When the named menu does not exist, nothing is enabled or connected.
        QObject *scope = menu ? static_cast<QObject *>(w.findChild<QMenu *>(QString::fromLatin1(menu))) : &w;
        if (!scope)
            return;
        // Every action with that name under the scope is enabled and connected, so a name that
        // appears twice runs the same command from both places.
        for (QAction *a : scope->findChildren<QAction *>(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, f);
        }
    };
    enable("Stampagiornale1", "Anteprima1", [this]() { PrintJournal(true); });
    enable("Stampagiornale1", "Effettiva1", [this]() { PrintJournal(false); });
    // The toolbar button always prints the journal as a preview, never as the final print.
    w.BGiornale->setEnabled(true);
    connect(w.BGiornale, &QPushButton::clicked, this, [this]() { PrintJournal(true); });
    // The same three register actions exist under both menus; the pair's flag tells whether that
    // menu prints previews (false) or the final book (true).
    for (auto [menu, final] : {std::pair{"AnteprimaIVA1", false}, {"Stampabollato1", true}}) {
        // The flag is copied into each lambda, so every connection keeps the value of its own menu
        // after the loop ends.
        enable(menu, "IVAVendite1", [this, final = final]() { PrintVatRegister(10, final); });
        enable(menu, "IVAAcquisti1", [this, final = final]() { PrintVatRegister(30, final); });
        enable(menu, "Corrispettivi1", [this, final = final]() { PrintVatRegister(20, final); });
    }
    enable("IVA1", "Resocontoannuale1", [this]() { PrintAnnualVatReport(); });
    enable("Stampe1", "Partitaconto1", [this]() { PrintSelectedLineLedger(); });
    enable("Bilanciodiverifica1", "Sintetico1", [this]() { PrintTrialBalance(false); });
    enable("Bilanciodiverifica1", "Analitico1", [this]() { PrintTrialBalance(true); });
    enable("Stampe1", "Stampatuttiimastri1", [this]() { PrintAllLedgers(false); });
    enable("Stampe1", "Stampamastrimovimentati1", [this]() { PrintAllLedgers(true); });
    enable("Contopatrimoniale1", "CPAnalitico1", [this]() { PrintCivilBalance(QLatin1Char('P'), true); });
    enable("Contopatrimoniale1", "CPSintetico1", [this]() { PrintCivilBalance(QLatin1Char('P'), false); });
    enable("Contoeconomico1", "CEAnalitico1", [this]() { PrintCivilBalance(QLatin1Char('E'), true); });
    enable("Contoeconomico1", "CESintetico1", [this]() { PrintCivilBalance(QLatin1Char('E'), false); });
    enable("IVdirettivaCEE1", "CEEPatrimoniale1", [this]() { PrintReclassifiedBalance(QLatin1Char('P')); });
    enable("IVdirettivaCEE1", "CEEEconomico1", [this]() { PrintReclassifiedBalance(QLatin1Char('E')); });
    enable("Servizi1", "Controlloregistrazioni1", [this]() { CheckUnbalanced(); });
    enable("Tarvello1", "CheckpartitariCF1", [this]() { AlignCustomerAccounts(); });
    enable("Avanzate1", "LiquidazioneIVA1", [this]() { TotalizeForVatSettlement(); });
    enable("Avanzate1", "Scritturediepilogo1", [this]() { Epilogue(); });
    enable("Avanzate1", "ChiusuraRiapertura1", [this]() { CloseYear(); });
}

// A hook set on the window replaces the dialog entirely, and ledgerBalances is then ignored.
// Otherwise the options dialog edits the preview's report settings and the workstation settings
// file, and only an accepted dialog lets the print go on.
bool TWPrincipaleStampe::askOptions(bool ledgerBalances)
{
    if (w.askPrintOptions)
        return w.askPrintOptions();
    TFImpStampa options(w.ante().report(), w.workstationSettingsFile(), &w);
    ::ui::ShowNumberRefusalsThrough(&options, w.ui());
    options.setLedgerBalancesVisible(ledgerBalances);
    return options.exec() == QDialog::Accepted;
}

// Every report is built into the one TextReport held by the preview window. If the build throws a
// BooksError, the text is shown as a warning and no preview opens. An empty caption leaves the
// current title alone, which lets a build set its own title.
void TWPrincipaleStampe::show(const QString &caption, const std::function<void(TextReport &)> &build)
{
    TWAnte &ante = w.ante();
    TextReport &r = ante.report();
    r.Company = w.ReadCompany();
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
    // Goes through the window's PrintReport rather than show; the final print is requested
    // whenever preview is false.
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
    // A quarterly period must be from 1 to 4, any other kind from 1 to 12; for example kind 'T'
    // with 5 is refused here.
    if (n < 1 || n > (kind == QLatin1Char('T') ? 4 : 12)) {
        w.ui()->showWarning(QStringLiteral("Tipo intervallo non valido."));
        return;
    }
    VatRegisters vat(w.dm(), p, w.EuroDate);
    vat.ProtocolloAutomatico = w.ProtocolloAutomatico();
    vat.IvaDifferita = w.Conti.account(QStringLiteral("Iva_Differita"));
    // The previous credit entered in the dialog counts only when the settlement is asked;
    // otherwise the register starts from zero.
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

// Hands the chart window two print callbacks and enables its print button. With no account the
// whole chart is printed; an account of level 3 prints its single partitario; any other account
// prints its sottoconto, optionally split into its partitari.
void TWPrincipaleStampe::configureChart(TFPDC &pdc)
{
    pdc.BitBtn5->setEnabled(true);
    pdc.printSelected = [this](const Account *account) {
        // The period is read when the chart asks for a print, so a period changed while the chart
        // is open is honoured.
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
                // Debit and credit totals start at zero for each report and are filled by the
                // ledger print.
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
        // A failed lookup of the partitari is shown as a warning and nothing is printed.
        try {
            partitari = chart.partitari(a.conto, a.sottoconto);
        } catch (const BooksError &e) {
            w.ui()->showWarning(e.text());
            return;
        }
        // The question is asked only when the sottoconto has partitari; with none, the sottoconto
        // ledger is printed as a whole.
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
                    // The same d and av are passed to every partitario, so their totals run across
                    // the whole report.
                    ledger.PrintPartitarioLedger(r, pt.conto, pt.sottoconto, pt.partitario, pt.descr, p.PeriodStart(),
                                                 p.PeriodEnd(), d, av, r.PrintLedgerBalances);
                    // A new page is started only between partitari and only when the current page
                    // is full, so there is never a blank page after the last one.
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

namespace {

// The hourglass while a command works.
struct WaitCursor {
    // The override cursor is restored when the object leaves scope, on a normal return or on an
    // exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Prints the ledger of the account on the current row of the registrations grid; nothing happens
// when the table is closed or has no rows. The account fields are read before the report is built.
void TWPrincipaleStampe::PrintSelectedLineLedger()
{
    engine::Table &regs = *w.dm().TRegistrazioni;
    if (!regs.isActive() || regs.isEmpty())
        return;
    if (!askOptions(true))
        return;
    const QString conto = regs.fieldByName(QStringLiteral("Conto")).asString();
    const QString sottoconto = regs.fieldByName(QStringLiteral("SottoConto")).asString();
    const QString partitario = regs.fieldByName(QStringLiteral("Partitario")).asString();
    const QString descr = regs.fieldByName(QStringLiteral("LookConto")).asString();
    QString caption;
    TrialBalance tb(w.dm(), w.period(), w.EuroDate);
    show(QString(), [&](TextReport &r) {
        caption = tb.PrintLineLedger(r, conto, sottoconto, partitario, descr, r.PrintLedgerBalances);
        // show got an empty caption, so the title set here from the ledger's own caption is the
        // one that stays.
        w.ante().setWindowTitle(caption);
    });
}

void TWPrincipaleStampe::PrintTrialBalance(bool analitico)
{
    if (!askOptions())
        return;
    WaitCursor wait;
    TrialBalance tb(w.dm(), w.period(), w.EuroDate);
    show(QStringLiteral("Bilancio di VERIFICA"), [&](TextReport &r) { tb.Print(r, analitico); });
}

void TWPrincipaleStampe::PrintAllLedgers(bool movedOnly)
{
    if (!askOptions())
        return;
    WaitCursor wait;
    TrialBalance tb(w.dm(), w.period(), w.EuroDate);
    show(QStringLiteral("Stampa MASTRI"), [&](TextReport &r) { tb.PrintAllLedgers(r, movedOnly); });
}

void TWPrincipaleStampe::PrintCivilBalance(QChar cepp, bool analitico)
{
    if (!askOptions())
        return;
    BalanceSheets sheets(w.dm(), w.period(), w.EuroDate);
    // Any letter other than 'P' gets the economic caption.
    show(cepp == QLatin1Char('P') ? QStringLiteral("SITUAZIONE PATRIMONIALE") : QStringLiteral("SITUAZIONE ECONOMICA"),
         [&](TextReport &r) { sheets.CreaBilancioCivile(r, cepp, analitico); });
}

void TWPrincipaleStampe::PrintReclassifiedBalance(QChar statement)
{
    if (!askOptions())
        return;
    BalanceSheets sheets(w.dm(), w.period(), w.EuroDate);
    TFRicl progress(&w);
    // The progress window follows the build's phases and rows; if the build throws, the window
    // closes when the local object is destroyed.
    sheets.onPhase = [&](int n) { progress.setPhase(n); };
    sheets.onRow = [&](int maximum, int position) { progress.setRow(maximum, position); };
    progress.show();
    show(statement == QLatin1Char('P') ? QStringLiteral("Conto patrimoniale") : QStringLiteral("Conto economico"),
         [&](TextReport &r) {
             sheets.PrintReclassifiedBalance(r, statement, QStringLiteral("v"));
             // Hidden before the preview opens, so the progress window does not stay on screen
             // over it.
             progress.hide();
         });
}

void TWPrincipaleStampe::CheckUnbalanced()
{
    if (!askOptions())
        return;
    WaitCursor wait;
    BooksChecks checks(w.dm(), w.period());
    show(QStringLiteral("Stampa MASTRI"), [&](TextReport &r) { checks.PrintUnbalanced(r); });
}

void TWPrincipaleStampe::AlignCustomerAccounts()
{
    BooksChecks checks(w.dm(), w.period());
    BooksChecks::AlignmentCounts counts;
    try {
        // Messages raised during the alignment are shown as warnings while it runs; a BooksError
        // stops the command before any table is refreshed.
        counts = checks.AlignCustomerAccounts(w.Conti, [this](const QString &text) { w.ui()->showWarning(text); });
    } catch (const BooksError &e) {
        w.ui()->showWarning(e.text());
        return;
    }
    if (w.dm().TPDC->isActive())
        w.dm().TPDC->refresh();
    if (w.dm().TRegistrazioni->isActive())
        w.dm().TRegistrazioni->refresh();
    // Reports how many accounts the alignment touched, as counted by BooksChecks.
    w.ui()->showMessage(BooksChecks::AlignmentMessage(counts));
}

void TWPrincipaleStampe::TotalizeForVatSettlement()
{
    // All three accounts must be configured; a blank or space-only value stops the command before
    // the dialog opens.
    for (const char *key : {"Erario_IVA", "Iva_Vendite", "Iva_Acquisti"})
        if (w.Conti.account(QString::fromLatin1(key)).trimmed().isEmpty()) {
            w.ui()->showMessage(QStringLiteral("Eseguire la configurazione conti prima."));
            return;
        }
    const Period p = w.period();
    TFIntIVA dialog(w.dm(), w.ui(), p.Year(), w.Conti.account(QStringLiteral("Erario_IVA")), &w);
    dialog.askPrintOptions = [this]() { return askOptions(); };
    const int result = w.execDialog ? w.execDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    const int n = dialog.PeriodNumber();
    if (n <= 0) {
        w.ui()->showMessage(QStringLiteral("Scegliere l'intervallo prima."));
        return;
    }
    // A quarter is turned into its last month: kind 'T' with n = 2 gives month 6, so the totals
    // run from 1 January to 30 June of the working year.
    const int month = dialog.Kind() == QLatin1Char('T') ? 3 * n : n;
    if (month < 1 || month > 12) {
        w.ui()->showWarning(QStringLiteral("Tipo intervallo non valido."));
        return;
    }
    w.dm().TotalizzaPDC(0, QDate(p.Year(), 1, 1), QDate(p.Year(), month, DaysOfMonth(p.Year(), month)));
}

void TWPrincipaleStampe::Epilogue()
{
    // Nothing is written unless the user confirms.
    if (!w.ui()->askYesNo(QStringLiteral("Vuoi veramente eseguire la scrittura di epilogo?")))
        return;
    WaitCursor wait;
    YearEnd end(w.dm(), w.Conti, w.period().Year());
    try {
        // A non-empty text means the epilogue refused to run and says why.
        const QString refused = end.Epilogue();
        if (!refused.isEmpty())
            w.ui()->showWarning(refused);
    } catch (const BooksError &e) {
        w.ui()->showWarning(e.text());
    }
}

void TWPrincipaleStampe::CloseYear()
{
    if (!w.ui()->askYesNo(QStringLiteral("Vuoi veramente eseguire la chiusura di esercizio?")))
        return;
    // Answering no here still closes the year, without writing the reopening.
    const bool reopen = w.ui()->askYesNo(QStringLiteral("Vuoi eseguire anche la riapertura?"));
    WaitCursor wait;
    YearEnd end(w.dm(), w.Conti, w.period().Year());
    try {
        // As with the epilogue, a non-empty text is the reason the closing was refused.
        const QString refused = end.Close(reopen);
        if (!refused.isEmpty())
            w.ui()->showWarning(refused);
    } catch (const BooksError &e) {
        w.ui()->showWarning(e.text());
    }
}

} // namespace accounting
