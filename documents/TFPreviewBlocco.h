#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace documents {

// "Anteprima blocco": the lines of a block file, read only, before they are
// inserted into the open document. "&Importa" closes with OK, "&Esci" without.
class TFPreviewBlocco : public QDialog {
    Q_OBJECT
public:
    // The grid shows the rows of `block` (the working-copy module's Blocco,
    // already loaded with the file).
    TFPreviewBlocco(engine::MemTable &block, const QString &fileName, QWidget *parent = nullptr);
    ~TFPreviewBlocco() override;

    QLabel *Label1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // &Importa
    QPushButton *BitBtn2 = nullptr; // &Esci

protected:
    // Widens the window, within its screen, to the width its columns ask for.
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<engine::DataSource> m_source;
    bool m_fitted = false;
};

} // namespace documents
