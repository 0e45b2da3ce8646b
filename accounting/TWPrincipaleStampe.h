#pragma once

#include <QObject>

#include <functional>

namespace accounting {

class TextReport;
class TFPDC;
class TWPrincipale;

// The print commands of the main window's menus (journal, VAT registers and
// settlements, ledger cards and open items): each action, found by its name,
// is enabled and connected to its command here.
class TWPrincipaleStampe : public QObject {
    Q_OBJECT
public:
    explicit TWPrincipaleStampe(TWPrincipale &window);

    // "Stampa giornale": the preview, or the final print that numbers the lines.
    void PrintJournal(bool preview);
    // A VAT register of a period asked in the period dialog, with the settlement on request.
    void PrintVatRegister(int libro, bool final);
    // "Resoconto annuale".
    void PrintAnnualVatReport();
    // The chart window's prints.
    void configureChart(TFPDC &pdc);
    // "Partita conto registrazione selezionata".
    void PrintSelectedLineLedger();
    // "Bilancio di verifica": "Sintetico" or "Analitico".
    void PrintTrialBalance(bool analitico);
    // "Stampa tutti i mastri" and "Stampa tutti i mastri movimentati".
    void PrintAllLedgers(bool movedOnly);
    // "Bilancio d'esercizio" / "Civile": balance sheet ("P") or income statement ("E").
    void PrintCivilBalance(QChar cepp, bool analitico);
    // "IV direttiva CEE".
    void PrintReclassifiedBalance(QChar statement);
    // "Controllo registrazioni non chiuse".
    void CheckUnbalanced();
    // "Check partitari CF".
    void AlignCustomerAccounts();
    // "Liquidazione periodica IVA": the totals of the chart from 1 January to the period's end.
    void TotalizeForVatSettlement();
    // "Scritture di epilogo" and "Chiusura / Riapertura Conti".
    void Epilogue();
    void CloseYear();

    // The print options dialog (with "Stampa saldi mastrini" when asked); true on OK.
    bool askOptions(bool ledgerBalances = false);
    // Builds a report and shows it in the preview; a failure is shown instead.
    void show(const QString &caption, const std::function<void(TextReport &)> &build);

private:
    TWPrincipale &w;
};

} // namespace accounting
