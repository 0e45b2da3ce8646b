#pragma once

#include "printing/PrintServices.h"
#include "reports/TFWizReport.h"

#include <QDialog>

class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;

namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace printing {

// What the customer and agent reports share: a year, a customer (or agent)
// picked from a list, optionally a month, a grid of the documents of one
// type with a pop-up menu to move through them, and "&Stampa" through the
// report wizard.
class DocumentReportForm : public QDialog {
    Q_OBJECT
public:
    DocumentReportForm(PrintServices services, const QString &typeCode, const QString &typeCaption,
                       bool withMonth, bool agents, QWidget *parent = nullptr);
    ~DocumentReportForm() override;

    QSpinBox *Anno;
    QComboBox *Codice; // "" = every customer/agent; data: the code
    QComboBox *Mese;   // 0 = "<Tutti>", 1-12 the months (only when the form has it)
    ui::DBGrid *Grid;
    QPushButton *Stampa;
    QMenu *PopupMenu;

    QString TypeCode, TypeCaption;
    QString year() const;
    QString code() const;
    int month() const;

    // The wizard's context from the services.
    reports::WizardContext wizardContext();
    // Reads the documents again for the year, code and month shown.
    virtual void RunQuery() = 0;

public Q_SLOTS:
    virtual void StampaClick() = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    virtual void FormShow() = 0;
    virtual void FormHide() = 0;
    // A month chosen by the user; the documents are read again unless the form says otherwise.
    virtual void MonthChanged() { RunQuery(); }
    // The grid over a memory table with its columns.
    void bindGrid(engine::MemTable *table, const QStringList &fields, const QStringList &titles);

    PrintServices m_services;
    engine::DataSource *m_source = nullptr;
    bool m_shown = false;
    bool m_loading = false;
};

} // namespace printing
