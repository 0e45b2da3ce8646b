#pragma once

#include "core/Pricing.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace engine {
class Dataset;
}

namespace catalog {

struct CatalogHost;

// The text with the first "<<FIELD>>" of each field of the row replaced by
// the field's value. With forUrl the values are percent-encoded, so that a
// value cannot change the address around it.
QString ExpandFieldPlaceholders(const QString &text, const engine::Dataset &row, bool forUrl = false);
// Whether a text taken from the data is an address the browser may open: an
// http or https URL with a host.
bool IsWebAddress(const QString &text);

// "Dettaglio articolo": the read-only card of the supplier article where the
// shared supplier-article table stands, with the extra discounts and
// mark-up of its list, its promotion, the main window's five price view
// switches (changing one here runs the main window's command), the list's
// picture and the supplier's web link for the article.
class TFormArt : public QDialog {
    Q_OBJECT
public:
    explicit TFormArt(CatalogHost &host, QWidget *parent = nullptr);
    ~TFormArt() override;

    QLineEdit *DBEditSigf = nullptr, *DBEditCodf = nullptr, *DBEditDescrizion = nullptr, *DBEditPrezzoL = nullptr,
              *DBEditSconto1 = nullptr, *DBEditSconto2 = nullptr, *DBEditSconto3 = nullptr, *DBEditPrz = nullptr,
              *DBEditConfMin = nullptr;
    QCheckBox *DBCheckSenzaScon = nullptr; // "Prezzo netto"
    QCheckBox *CheckGestito = nullptr, *CheckNuovo = nullptr, *CheckOrdinazione = nullptr;
    QGroupBox *GroupExtra = nullptr;
    QLineEdit *EditExtra1 = nullptr, *EditExtra2 = nullptr, *EditExtra3 = nullptr, *EditRicarico = nullptr;
    QGroupBox *GroupPromo = nullptr;
    QLabel *LabelPrezzoPromo = nullptr, *LabelQtaPromo = nullptr, *LabelDal = nullptr, *LabelAl = nullptr;
    QLineEdit *EditPrezzoPromo = nullptr, *EditQtaPromo = nullptr, *EditDal = nullptr, *EditAl = nullptr;
    QCheckBox *Base = nullptr, *Extra = nullptr, *Ricarico = nullptr, *promozioni = nullptr, *Precisione = nullptr;
    QLabel *Image1 = nullptr; // the price list's picture
    QLabel *InWeb = nullptr;  // the web link; a double-click opens it
    QPushButton *BitBtn1 = nullptr; // "&Chiudi"

    bool HasPromotion() const { return m_hasPromotion; }

public Q_SLOTS:
    void FormShow();
    void BaseClick();
    void ExtraClick();
    void RicaricoClick();
    void promozioniClick();
    void PrecisioneClick();
    void InWebDblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TRovaExtra();
    void aggpromo();
    void showArticle();
    void setPromotionVisible(bool visible);
    void runView(const char *action);
    engine::Dataset *article() const;

    CatalogHost &m_host;
    bool m_handlersOn = false;
    bool m_hasPromotion = false;
    std::optional<core::PromotionRow> m_promotion;
    core::ExtraDiscounts m_extra;
};

} // namespace catalog
