#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace engine {
class DataSource;
class Dataset;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace documents {

struct Host;

// "Importazione righe documento": the stored lines of one document that have
// not been taken over yet; "&Importa" appends a copy of each chosen line to
// the open document (prices converted to its currency and VAT form) and
// records the chosen source lines as taken over. They are marked in the
// stored document when the open document is saved.
class TFImpSel : public QDialog {
    Q_OBJECT
public:
    TFImpSel(Host &host, QWidget *parent = nullptr);
    ~TFImpSel() override;

    // Set by the opener before the form is shown. The headers table stands
    // on the source document's header.
    QString SourceNumero;
    QString SourceDescription;
    QString TargetCurrency;
    bool SourceVatInclusive = false;
    QString SourceCounterAccount;
    bool MarkImported = true;

    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BtnImporta = nullptr; // "&Importa"
    QPushButton *BtnAnnulla = nullptr; // "&Annulla"
    QMenu *PopupMenu1 = nullptr;
    QAction *SelezionaTutto = nullptr;
    QAction *MostraImportati = nullptr;

    int Count() const;

public Q_SLOTS:
    void BtnImportaClick();
    void SelezionaTuttoClick();
    void MostraImportatiClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool taken(engine::Dataset &d) const;
    void importLines();

    Host &m_host;
    engine::MemTable *m_lines = nullptr;
    std::unique_ptr<engine::DataSource> m_source;
    std::function<bool(engine::Dataset &)> m_previousFilter;
    bool m_shown = false;
};

} // namespace documents
