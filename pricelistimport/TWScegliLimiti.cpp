/*
 * Lets the user mark the first and last character of one field on the opening lines of a
 * fixed-width price list, and choose the field's type. LimitsRuler paints a column ruler, the
 * file's first lines one character per cell, and a blue and a black marker whose left edges give
 * the first and last column. Dragged markers snap to cell boundaries, and each release is reported
 * through markersMoved. TWScegliLimiti reads FieldType, FieldCaption, DataFile, FirstColumn and
 * LastColumn once, on its first show, and places the markers from them. It keeps the dal/al/tot
 * boxes in step with every marker change; the arrow buttons shift whichever markers are checked by
 * one cell.
 */
#include "pricelistimport/TWScegliLimiti.h"

#include "pricelistimport/PriceLineReader.h"
#include "platform/UserInteraction.h"
#include "ui/TextInput.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace pricelistimport {

namespace {

// Characters of column c stand between the blue line of c and the black line of c.
constexpr int TextLeft = 4;
constexpr int MarkerTop = 2;
constexpr int MarkerSize = 7;
constexpr int LineHeight = 16;

// A fixed-pitch font so that every character of a line fits the same Cell width and stays under
// its ruler column.
QFont rulerFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    return f;
}

// Only the first letter counts: "N2" gives N, "D" gives D, and anything else, the empty string
// included, gives A.
QChar typeLetter(const QString &type)
{
    if (type.startsWith(QLatin1Char('N')))
        return QLatin1Char('N');
    if (type.startsWith(QLatin1Char('D')))
        return QLatin1Char('D');
    return QLatin1Char('A');
}

// Reads a single digit after N, so "N2" gives 2, while "N" or "NX" give 0 and "N12" gives 1;
// non-numeric types always give 0.
int typeDecimals(const QString &type)
{
    if (!type.startsWith(QLatin1Char('N')) || type.size() < 2 || !type.at(1).isDigit())
        return 0;
    return type.at(1).digitValue();
}

} // namespace

LimitsRuler::LimitsRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PTesta"));
    // Wide enough for every column plus a margin, and tall enough for both the ruler with all text
    // lines and the full length of a marker's line.
    setFixedSize(TextLeft + Columns * Cell + 10, qMax(RulerHeight + Lines * LineHeight + 6, MarkerTop + 5 + LineLength + 2));
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void LimitsRuler::setLines(const QStringList &lines)
{
    m_lines = lines;
    update();
}

// Positions 2 + k*Cell are the cell boundaries; x lying 0 to 3 pixels past one snaps back to it,
// and 4 or more snaps forward to the next. The double modulo keeps b non-negative when x is below
// 2, where C++ % would go negative, and the result is never less than 2.
int LimitsRuler::snap(int x)
{
    const int b = (((x - 2) % Cell) + Cell) % Cell;
    const int left = b < 4 ? x - b : x - b + Cell;
    return qMax(left, 2);
}

void LimitsRuler::setBlueLeft(int x)
{
    m_blue = x;
    update();
}

void LimitsRuler::setBlackLeft(int x)
{
    m_black = x;
    update();
}

LimitsRuler::Drag LimitsRuler::hit(const QPoint &p) const
{
    // The black marker is tested first: when the two touch, the last column
    // is the one the user is more likely to stretch.
    for (const Drag d : {Drag::Black, Drag::Blue}) {
        const int left = d == Drag::Blue ? m_blue : m_black;
        // The square is grabbed with one spare pixel on each side and over the whole ruler height,
        // the hanging line over a 5-pixel strip.
        const QRect marker(left - 1, 0, MarkerSize + 2, RulerHeight);
        const QRect line(left, MarkerTop + 5, 5, LineLength);
        if (marker.contains(p) || line.contains(p))
            return d;
    }
    return Drag::None;
}

void LimitsRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(rulerFont());
    const QFontMetrics fm(p.font());
    // The ruler.
    p.setPen(Qt::darkGray);
    p.drawLine(0, RulerHeight - 2, width(), RulerHeight - 2);
    p.setPen(Qt::black);
    for (int c = 1; c <= Columns; ++c) {
        // A bar marks every tenth column and an apostrophe every fifth one not divisible by ten;
        // other columns get no mark.
        const QString mark = c % 10 == 0 ? QStringLiteral("|") : c % 5 == 0 ? QStringLiteral("'") : QString();
        if (!mark.isEmpty())
            p.drawText(QRect(TextLeft + (c - 1) * Cell, MarkerTop + MarkerSize, Cell, RulerHeight - MarkerTop - MarkerSize - 2),
                       Qt::AlignCenter, mark);
    }
    // The lines, one character per cell.
    for (int i = 0; i < m_lines.size() && i < Lines; ++i) {
        const QString &line = m_lines[i];
        const int top = RulerHeight + i * LineHeight;
        for (int c = 0; c < line.size() && c < Columns; ++c)
            p.drawText(QRect(TextLeft + c * Cell, top, Cell, LineHeight), Qt::AlignCenter, QString(line.at(c)));
    }
    Q_UNUSED(fm)
    // Markers and their lines; a marker being dragged follows the mouse.
    auto drawMarker = [&](int left, const QColor &color) {
        p.fillRect(QRect(left, MarkerTop, MarkerSize, MarkerSize), color);
        p.setPen(color);
        p.drawLine(left + 2, MarkerTop + 5, left + 2, MarkerTop + 5 + LineLength);
    };
    // While dragging, the marker follows the raw mouse x unsnapped; only the release snaps it.
    drawMarker(m_drag == Drag::Blue ? m_dragX : m_blue, Qt::blue);
    drawMarker(m_drag == Drag::Black ? m_dragX : m_black, Qt::black);
}

void LimitsRuler::mousePressEvent(QMouseEvent *event)
{
    m_drag = hit(event->position().toPoint());
    // The drag starts from the grabbed marker's current place, so a press without movement
    // repaints nothing new.
    m_dragX = m_drag == Drag::Blue ? m_blue : m_black;
    if (m_drag != Drag::None)
        setCursor(Qt::SizeHorCursor);
}

void LimitsRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    m_dragX = event->position().toPoint().x();
    update();
}

void LimitsRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const Drag d = m_drag;
    m_drag = Drag::None;
    unsetCursor();
    // A release that would put the blue marker at or right of the black one, or the reverse, is
    // dropped and the marker springs back to where it was.
    const int left = snap(event->position().toPoint().x());
    // The first column stays left of the last one.
    if (d == Drag::Blue && left < m_black)
        m_blue = left;
    else if (d == Drag::Black && left > m_blue)
        m_black = left;
    update();
    // Emitted even when the move was refused, so the dialog's boxes are refreshed either way.
    Q_EMIT markersMoved();
}

TWScegliLimiti::TWScegliLimiti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TWScegliLimiti"));
    setWindowTitle(QStringLiteral("Definizione degli estremi del campo"));
    setFixedSize(764, 406);

    auto *top = new QGridLayout;
    auto readOnly = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        ::ui::makeShownOnly(e);
        if (width)
            e->setFixedWidth(width);
        return e;
    };
    EditCampo = readOnly("EditCampo", 0);
    EditDal = readOnly("EditDal", 44);
    EditAl = readOnly("EditAl", 44);
    EditTot = readOnly("EditTot", 44);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->addItems({QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("D")});
    CBDecimali = new QComboBox(this);
    CBDecimali->setObjectName(QStringLiteral("CBDecimali"));
    for (int d = 0; d <= 6; ++d)
        CBDecimali->addItem(QString::number(d));
    auto tool = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };
    UpDownLeft = tool("UpDownLeft", QStringLiteral("<"));
    UpDownRight = tool("UpDownRight", QStringLiteral(">"));
    UpDownLeft->setAutoRepeat(true);
    UpDownRight->setAutoRepeat(true);
    PBlu = tool("PBlu", QString());
    PNero = tool("PNero", QString());
    for (auto [b, color] : {std::pair{PBlu, "blue"}, std::pair{PNero, "black"}}) {
        b->setCheckable(true);
        b->setFixedSize(22, 22);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px outset gray; }"
                                        "QToolButton:checked { border: 2px inset orange; }")
                             .arg(QLatin1String(color)));
    }
    PBlu->setToolTip(QStringLiteral("Marcatore del primo carattere"));
    PNero->setToolTip(QStringLiteral("Marcatore dell'ultimo carattere"));

    top->addWidget(new QLabel(QStringLiteral("Campo del DB:"), this), 0, 0);
    top->addWidget(EditCampo, 0, 1, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("Tipo  dato e posizioni decimali"), this), 0, 6, 1, 3);
    auto *dal = new QHBoxLayout;
    dal->addWidget(new QLabel(QStringLiteral("dal carattere"), this));
    dal->addWidget(EditDal);
    dal->addWidget(new QLabel(QStringLiteral("al carattere"), this));
    dal->addWidget(EditAl);
    dal->addWidget(new QLabel(QStringLiteral("tot. caratteri"), this));
    dal->addWidget(EditTot);
    dal->addStretch();
    top->addLayout(dal, 1, 0, 1, 6);
    auto *type = new QHBoxLayout;
    type->addWidget(CBTipo);
    type->addWidget(CBDecimali);
    type->addSpacing(12);
    type->addWidget(UpDownLeft);
    type->addWidget(UpDownRight);
    type->addSpacing(12);
    type->addWidget(PBlu);
    type->addWidget(PNero);
    type->addStretch();
    top->addLayout(type, 1, 6, 1, 3);

    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    PTesta = new LimitsRuler;
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidget(PTesta);
    ScrollBox->setBackgroundRole(QPalette::Base);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ScrollBox, 1);

    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TWScegliLimiti::CBTipoChange);
    connect(UpDownLeft, &QToolButton::clicked, this, [this] { UpDown2Click(false); });
    connect(UpDownRight, &QToolButton::clicked, this, [this] { UpDown2Click(true); });
    // Keeps the dal/al/tot boxes current after every mouse drag of a marker.
    connect(PTesta, &LimitsRuler::markersMoved, this, &TWScegliLimiti::refreshBoxes);
}

void TWScegliLimiti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The form is filled only on the first show, so hiding and showing again keeps the user's
    // marker positions.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TWScegliLimiti::FormShow()
{
    CBTipo->setCurrentText(QString(typeLetter(FieldType)));
    CBDecimali->setCurrentIndex(typeDecimals(FieldType));
    // Called directly because setting the text "A" when it is already current emits no index
    // change, and the decimals box must still be hidden.
    CBTipoChange();
    EditCampo->setText(FieldCaption);
    bool ok = false;
    QStringList lines = ReadFirstLines(DataFile, LimitsRuler::Lines, &ok);
    if (!ok && ui)
        ui->showWarning(QStringLiteral("Impossibile caricare il listino. File non trovato."));
    // Padded to the full Lines count so the ruler always has the same rows even when the file is
    // short or could not be read.
    while (lines.size() < LimitsRuler::Lines)
        lines << QString();
    PTesta->setLines(lines);
    // One is added to each stored column before converting it to a marker position.
    PTesta->setBlueLeft(LimitsRuler::blueLeftOf(FirstColumn + 1));
    PTesta->setBlackLeft(LimitsRuler::blackLeftOf(LastColumn + 1));
    // Both markers start selected, so the arrow buttons move the whole field until one is
    // unchecked.
    PBlu->setChecked(true);
    PNero->setChecked(true);
    refreshBoxes();
    // Scrolls so the blue marker sits about 100 pixels in from the left edge, or at the start when
    // it is nearer than that.
    ScrollBox->horizontalScrollBar()->setValue(qMax(0, PTesta->blueLeft() - 100));
}

void TWScegliLimiti::CBTipoChange()
{
    CBDecimali->setVisible(CBTipo->currentText() == QLatin1String("N"));
}

void TWScegliLimiti::UpDown2Click(bool right)
{
    const int step = right ? LimitsRuler::Cell : -LimitsRuler::Cell;
    // Moving right the last column goes first, moving left the first one, so
    // that two markers selected together move together.
    auto moveBlue = [&] {
        // The blue marker never goes below 2, the same floor snap keeps.
        if (PBlu->isChecked() && PTesta->blueLeft() + step < PTesta->blackLeft() && PTesta->blueLeft() + step >= 2)
            PTesta->setBlueLeft(PTesta->blueLeft() + step);
    };
    auto moveBlack = [&] {
        if (PNero->isChecked() && PTesta->blackLeft() + step > PTesta->blueLeft())
            PTesta->setBlackLeft(PTesta->blackLeft() + step);
    };
    // With the markers one cell apart, moving right blue first would fail against black; moving
    // black first makes room, and both advance by one cell.
    if (right) {
        moveBlack();
        moveBlue();
    } else {
        moveBlue();
        moveBlack();
    }
    refreshBoxes();
}

void TWScegliLimiti::refreshBoxes()
{
    EditDal->setText(QString::number(firstColumn()));
    EditAl->setText(QString::number(lastColumn()));
    // The count includes both ends, so columns 5 to 12 give 8 characters.
    EditTot->setText(QString::number(lastColumn() - firstColumn() + 1));
}

int TWScegliLimiti::firstColumn() const
{
    return LimitsRuler::firstColumnOf(PTesta->blueLeft());
}

int TWScegliLimiti::lastColumn() const
{
    return LimitsRuler::lastColumnOf(PTesta->blackLeft());
}

QString TWScegliLimiti::chosenType() const
{
    const QChar letter = CBTipo->currentText().at(0);
    const int decimals = CBDecimali->currentIndex();
    // An unchanged choice returns FieldType as it was, keeping any text after its first letter; a
    // changed one is rebuilt, so "N2" with 3 decimals becomes "N3" and switching to A gives "A".
    if (letter == typeLetter(FieldType) && (letter != QLatin1Char('N') || decimals == typeDecimals(FieldType)))
        return FieldType;
    return letter == QLatin1Char('N') ? QStringLiteral("N") + QString::number(decimals) : QString(letter);
}

} // namespace pricelistimport
