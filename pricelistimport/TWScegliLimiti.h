#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace platform {
class IUserInteraction;
}

namespace pricelistimport {

// The ruler with the first lines of a data file: one character per 7 pixels,
// a blue marker on the first column of a field and a black one on its last,
// each with a vertical line across the text. Markers are dragged with the
// mouse (pressed on the marker or on its line) and snap to the nearest
// character boundary where they are dropped.
class LimitsRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int Cell = 7;
    static constexpr int Columns = 260;
    static constexpr int RulerHeight = 22;
    static constexpr int LineLength = 337;
    static constexpr int Lines = 21;

    explicit LimitsRuler(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }

    int blueLeft() const { return m_blue; }
    int blackLeft() const { return m_black; }
    void setBlueLeft(int x);
    void setBlackLeft(int x);

    // Marker positions of 1-based columns, and back.
    static int blueLeftOf(int firstColumn) { return (firstColumn - 1) * Cell + 2; }
    static int blackLeftOf(int lastColumn) { return (lastColumn - 1) * Cell + 9; }
    static int firstColumnOf(int blueLeft) { return (blueLeft + Cell) / Cell; }
    static int lastColumnOf(int blackLeft) { return (blackLeft + Cell) / Cell - 1; }
    // The nearest character boundary of a drop at x.
    static int snap(int x);

Q_SIGNALS:
    void markersMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Blue, Black };
    Drag hit(const QPoint &p) const;

    QStringList m_lines;
    int m_blue = 2;
    int m_black = 9;
    Drag m_drag = Drag::None;
    int m_dragX = 0;
};

// "Definizione degli estremi del campo": a field's first and last column
// marked on the first lines of the supplier's data file, and its type.
class TWScegliLimiti : public QDialog {
    Q_OBJECT
public:
    explicit TWScegliLimiti(QWidget *parent = nullptr);

    // Handed in by the import form before showing: FirstColumn and
    // LastColumn are 0-based.
    QString FieldCaption;
    int FirstColumn = 0;
    int LastColumn = 0;
    QString DataFile;
    QString FieldType; // the row's type, "A", "N", "N2", "D", ...
    platform::IUserInteraction *ui = nullptr;

    // Read after the dialog closed.
    int firstColumn() const;
    int lastColumn() const;
    // The chosen type; the row's own type when the choice means the same.
    QString chosenType() const;

    LimitsRuler *PTesta = nullptr;
    QLineEdit *EditCampo = nullptr;
    QLineEdit *EditDal = nullptr;
    QLineEdit *EditAl = nullptr;
    QLineEdit *EditTot = nullptr;
    QComboBox *CBTipo = nullptr;
    QComboBox *CBDecimali = nullptr;
    QToolButton *UpDownLeft = nullptr;
    QToolButton *UpDownRight = nullptr;
    QToolButton *PBlu = nullptr;
    QToolButton *PNero = nullptr;
    QScrollArea *ScrollBox = nullptr;

public Q_SLOTS:
    void FormShow();
    void CBTipoChange();
    void UpDown2Click(bool right);
    void refreshBoxes();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace pricelistimport
