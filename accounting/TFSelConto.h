#pragma once

#include <QDateTime>
#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace accounting {

class TDM;

// An account picker of the guided registration: a grid of account keys and
// descriptions ordered by key or by description (the two header panels
// switch), found by typing: the keys typed within a second of each other make
// one text, and the grid moves to the nearest row at or after it.
class TFSelConto : public QDialog {
    Q_OBJECT
public:
    ~TFSelConto() override;

    // Output: the chosen key and description.
    QString SelCSP;
    QString SelDescr;

    enum class Order { Key, Description };
    Order order() const { return m_order; }
    void setOrder(Order order);

    // A key typed in the grid; what the grid does with it.
    void TypeAhead(QChar key);
    // The timer's tick: the buffer is emptied two seconds after the last key.
    void Timer1Timer();
    QString buffer() const { return m_buffer; }

    engine::MemTable *Query = nullptr;
    ui::DBGrid *Grid = nullptr;
    QLabel *Title = nullptr;
    QPushButton *PKey = nullptr, *PDescr = nullptr, *BOk = nullptr, *BCancel = nullptr;
    QLabel *LConto = nullptr;

    // The current row's key and description.
    QString currentKey() const;

protected:
    TFSelConto(TDM &dm, const QString &caption, const QString &title, const QString &keyPanel, QWidget *parent);
    // Reads the rows; the order the picker starts in.
    virtual void loadRows() = 0;
    virtual Order startOrder() const = 0;
    // The text sought in key order.
    virtual QString keySought(const QString &buffer) const { return buffer; }
    void fill(const QList<QPair<QString, QString>> &rows);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDM &m_dm;

private:
    void accepted();
    void paintPanels();
    std::unique_ptr<engine::DataSource> m_source;
    QTimer *m_timer = nullptr;
    Order m_order = Order::Key;
    QString m_buffer;
    QDateTime m_lastKey;
    bool m_started = false;
};

// "Selezione del PARTITARIO": the partitari under one conto-sottoconto.
class TFSelPart : public TFSelConto {
    Q_OBJECT
public:
    TFSelPart(TDM &dm, QWidget *parent = nullptr);
    // Input: the conto-sottoconto key and its description (output: the choice).

protected:
    void loadRows() override;
    Order startOrder() const override { return Order::Key; }
    QString keySought(const QString &buffer) const override;

private:
    QString m_key;
};

// "Selezione del CONTO PATRIMONIALE" / "Selezione del CONTO ECONOMICO": every
// account of the balance-sheet (or income-statement) conti.
class TFSelContoCEPP : public TFSelConto {
    Q_OBJECT
public:
    TFSelContoCEPP(TDM &dm, const QString &cepp, QWidget *parent = nullptr);

protected:
    void loadRows() override;
    Order startOrder() const override { return Order::Description; }

private:
    QString m_cepp;
};

class TFSelContoPatrimoniale : public TFSelContoCEPP {
    Q_OBJECT
public:
    explicit TFSelContoPatrimoniale(TDM &dm, QWidget *parent = nullptr) : TFSelContoCEPP(dm, QStringLiteral("P"), parent) {}
};

class TFSelContoEconomico : public TFSelContoCEPP {
    Q_OBJECT
public:
    explicit TFSelContoEconomico(TDM &dm, QWidget *parent = nullptr) : TFSelContoCEPP(dm, QStringLiteral("E"), parent) {}
};

} // namespace accounting
