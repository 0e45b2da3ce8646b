#pragma once

#include "reports/ReportData.h"
#include "reports/ReportLayout.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
}

namespace duedates {

class TWScadenze;

// "Selezione del template di stampa": prints the register's list of due
// dates ("SCADENZE") or one bank-receipt batch (any other kind) through a
// report template: edit it in the designer, print it through the preview, or
// write it as a PDF and hand it to the mail form.
class TWPreStampeSca : public QDialog {
    Q_OBJECT
public:
    TWPreStampeSca(TWScadenze &reg, reports::IReportDialogs &dialogs, platform::IUserInteraction *ui,
                   QString templateFolder, QString workstationFolder, QWidget *parent = nullptr);
    ~TWPreStampeSca() override;

    QString PrintKind; // set by the caller before showing
    // The mail form with the PDF to attach; the e-mail button stays disabled without it.
    std::function<void(const QString &pdf)> Mail;

    QLineEdit *FE = nullptr;
    QPushButton *BSfoglia = nullptr;
    QPushButton *BStampa = nullptr;
    QPushButton *BModifica = nullptr;
    QPushButton *BEmail = nullptr;
    QPushButton *BEsci = nullptr;

    // The report data of the print kind (built when shown).
    reports::ReportData &data() { return *m_data; }
    // The layout that a template file that does not exist yet starts from.
    static reports::ReportLayout DefaultLayout(const QString &printKind);
    static QString TemplateName(const QString &printKind);

public Q_SLOTS:
    void FormShow();
    void BSfogliaClick();
    void BModificaClick();
    void BStampaClick();
    void BEmailClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The template file the field names: a name typed without its folder
    // is one of the program folder, where a shipped template is copied on
    // first use; the shipped folder itself is never written.
    QString templatePath() const;
    QString templateFile(const QString &typed) const;
    bool loadLayout(reports::ReportLayout &layout);
    void buildData();
    // A batch goes out (printed or mailed) only when the bank may be asked
    // for it, with its data as they are now; otherwise the refusal is said.
    bool batchMayGoOut();

    TWScadenze &m_reg;
    reports::IReportDialogs &m_dialogs;
    platform::IUserInteraction *m_ui;
    QString m_templateFolder;
    QString m_workstationFolder;
    std::unique_ptr<reports::ReportData> m_data;
};

// Fills the register's print data, then shows the template dialog for the kind.
void RunPrintTemplates(TWScadenze &reg, const QString &printKind);

} // namespace duedates
