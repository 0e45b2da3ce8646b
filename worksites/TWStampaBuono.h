#pragma once

#include <QDialog>

#include <memory>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
class ReportData;
struct ReportLayout;
} // namespace reports

namespace worksites {

// What the voucher is printed for: the current site's addressee and work place.
struct VoucherSite {
    QString addressee;     // RAGSOC1
    QString address;       // INDIRIZZO2
    QString postcode, town, province; // CAP2, CITTA2, PROV2
};

// "Stampa buono di lavoro/verbale": a blank work voucher for a site, filled
// with its addressee, its work-place address, the date, the technician, a
// voucher code and the work to be done, printed through the report engine
// from a template ([Report] BuonoLavoro of the program folder's Tarvello.ini,
// by default BuonoLavoro.Rtm there). Nothing is stored in the database.
class TWStampaBuono : public QDialog {
    Q_OBJECT
public:
    TWStampaBuono(const VoucherSite &site, QString programFolder, QString shippedFolder,
                  reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TWStampaBuono() override;

    // The code a voucher gets from its date and technician: year, month and
    // day without leading zeros, "/", the technician's first four characters.
    static QString VoucherCode(const QDate &date, const QString &technician);
    // The voucher's data as the template reads it: P1 (the voucher) and P2
    // (one line that drives the detail band once).
    std::unique_ptr<reports::ReportData> VoucherData() const;
    // The layout the shipped template holds.
    static reports::ReportLayout DefaultLayout();

    QLineEdit *FE = nullptr;
    QDateEdit *EdData = nullptr;
    QLineEdit *EdTecnico = nullptr;
    QLineEdit *EdCodice = nullptr;
    QPlainTextEdit *MemoNote = nullptr;
    QPushButton *BModifica = nullptr, *BStampa = nullptr, *BEsci = nullptr;

public Q_SLOTS:
    void FormShow();
    void EdCodiceEnter();
    void BModificaClick();
    void BStampaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString settingsFile() const;
    void rememberTemplate(const QString &path);
    bool loadLayout(reports::ReportLayout &layout) const;

    VoucherSite m_site;
    QString m_programFolder, m_shippedFolder;
    reports::IReportDialogs &m_dialogs;
    platform::IUserInteraction *m_ui;
};

} // namespace worksites
