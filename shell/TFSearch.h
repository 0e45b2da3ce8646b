#pragma once

#include <QDialog>
#include <QVariant>

#include <memory>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace engine {
class Table;
}

namespace shell {

// "Ricerca ...", the incremental search box of the list window. It reads its
// own copy of the list's table: from the third character typed on, the text
// is looked up by the key index (or, when it begins with "?", by the second
// index) and completed with the nearest key, the completed part selected so
// that typing goes on over it. A deletion (Backspace, Delete) is not
// completed again until a printable key is typed. OK (or Enter) confirms;
// the list then moves to the final text.
class TFSearch : public QDialog {
    Q_OBJECT
public:
    // The list's table, its key index and field and its second index and
    // field; `condition` and `params` limit the rows as the list's filter does.
    TFSearch(const engine::Table &listTable, const QString &keyIndexName, const QString &keyFieldName,
             const QString &secondIndexName, const QString &secondFieldName, const QString &condition = {},
             const QVariantList &params = {}, QWidget *parent = nullptr);
    ~TFSearch() override;

    // Whether a search box exists anywhere in the program.
    static bool IsOpen() { return s_instances > 0; }

    // Positions the table, on its current index, on the nearest row whose
    // field is at or after the text, without regard to case; `fixed` are the
    // leading key values put before it. True when that row's field begins
    // with the text. The box and the list window both seek through this.
    static bool FindNearestText(engine::Table &table, const QString &fieldName, const QVariantList &fixed,
                                const QString &text);

    // Puts the key that opened the box into it; the caret goes after it.
    void setStartText(const QString &text);
    QString text() const;

    // Leading key fields of each search and their values, put before the
    // typed text (a fixed type code in front of the code sought).
    QStringList FixedKeyFields;
    QVariantList FixedKeyValues;
    QStringList SecondFixedKeyFields;
    QVariantList SecondFixedKeyValues;
    // The box upper-cases what is typed for the key search (letters a to z,
    // as codes are made); a "?" search is left as typed.
    bool UpperCaseInput = false;

    QLineEdit *EditSearch = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "&Annulla"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // EditSearch's key handling: a printable key turns completion on, any
    // other off; typing into a text of two characters or more starts the search.
    void EditSearchKeyDown(QKeyEvent *event);
    void EditSearchChange(const QString &text);
    // The nearest key at or after the text on an index; empty when none.
    QString nearest(const QString &indexName, const QString &fieldName, const QVariantList &fixed, const QString &text);

    std::unique_ptr<engine::Table> m_table;
    QString m_keyIndexName, m_keyFieldName, m_secondIndexName, m_secondFieldName;
    QString m_typed; // the text as last typed, without its completion
    bool m_active = false;   // the search runs (from the third character on)
    bool m_complete = true;  // the last key was printable: the text may be completed
    static int s_instances;
};

} // namespace shell
