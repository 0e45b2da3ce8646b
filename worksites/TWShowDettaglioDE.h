#pragma once

#include <QDialog>

#include <memory>

namespace core {
class TDati;
}
namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace worksites {

// The lines of one stored document, read only: the caller sets the caption
// and the document's internal number, shows the window modally and frees it.
class TWShowDettaglioDE : public QDialog {
    Q_OBJECT
public:
    explicit TWShowDettaglioDE(core::TDati &dati, QWidget *parent = nullptr);
    ~TWShowDettaglioDE() override;

    qint64 DocumentNumber = 0;
    QString WindowCaption;

    ui::DBGrid *DBGrid1 = nullptr;
    // The lines shown while the window is shown.
    engine::MemTable *lines() const { return m_lines.get(); }

public Q_SLOTS:
    void FormShow();
    void FormHide();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    core::TDati &m_dati;
    std::unique_ptr<engine::MemTable> m_lines;
    std::unique_ptr<engine::DataSource> m_source;
};

} // namespace worksites
