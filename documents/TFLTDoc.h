#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace documents {

class DocumentCommands;
struct Host;

// The documents of one type, to open one (ListMode 0) or delete some
// (ListMode 3). The list's other modes (importing lines) are not part of it.
class TFLTDoc : public QDialog {
    Q_OBJECT
public:
    TFLTDoc(Host &host, QWidget *parent = nullptr);
    ~TFLTDoc() override;

    int ListMode = 0;
    QString TypeFilter;
    QString TypeDescription;
    bool VatInclusive = false;
    QString YearText;
    QString CustomerFilter;

    // Reads the list again.
    void Reload();
    // Puts the list on a document; false when it is not listed.
    bool SelectNumero(qint64 numero);
    int Count() const;

    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Apri" / "Cancella"
    QPushButton *BitBtn2 = nullptr; // "Esci"

public Q_SLOTS:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 currentNumero() const;

    Host &m_host;
    std::unique_ptr<engine::MemTable> m_list;
    std::unique_ptr<engine::DataSource> m_source;
};

} // namespace documents
