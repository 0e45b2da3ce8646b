#pragma once

#include "printing/DocumentReportForm.h"

namespace printing {

// "Totale al cliente": the documents of a type and year with their totals,
// optionally of one customer; the month only filters the rows shown.
class TFTotCli : public DocumentReportForm {
    Q_OBJECT
public:
    TFTotCli(PrintServices services, const QString &typeCode, const QString &typeCaption, QWidget *parent = nullptr);
    // The statement for the current year and customer.
    QString Statement() const;
    void RunQuery() override;

public Q_SLOTS:
    void StampaClick() override;

protected:
    void FormShow() override;
    void FormHide() override;
    // The month only filters the rows read.
    void MonthChanged() override { setMonthFilter(); }

private:
    void setMonthFilter();
};

// "Consegnato al cliente": the documents of a type and year, optionally of one
// customer; the lines of the selected ones are merged article by article and printed.
class TFConsCli : public DocumentReportForm {
    Q_OBJECT
public:
    TFConsCli(PrintServices services, const QString &typeCode, const QString &typeCaption,
              QWidget *parent = nullptr);
    QString Statement() const;
    void RunQuery() override;
    // The internal numbers of the selected rows.
    QList<qint64> SelectedNumbers() const;
    // Merges the stored lines of the documents into Clip (comment lines left out);
    // a missing one is reported and skipped.
    void MergeDocuments(const QList<qint64> &numbers);
    QAction *SelezionaTutto;

public Q_SLOTS:
    void StampaClick() override;

protected:
    void FormShow() override;
    void FormHide() override;
};

// "Report delle provvigioni": the documents of a type and year, optionally of
// one agent and one month, with each agent's commission.
class TFRepProvv : public DocumentReportForm {
    Q_OBJECT
public:
    TFRepProvv(PrintServices services, const QString &typeCode, const QString &typeCaption,
               QWidget *parent = nullptr);
    QString Statement() const;
    void RunQuery() override;

public Q_SLOTS:
    void StampaClick() override;

protected:
    void FormShow() override;
    void FormHide() override;
};

} // namespace printing
