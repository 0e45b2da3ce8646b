/*
 * Builds ten tool buttons from one table of flag, object name and Italian hint, draws each icon
 * itself, and routes every click to clickButton. updateButtons sets each button's enabled state
 * from the dataset reached through the data source. It runs after construction and whenever the
 * source reports a dataset, current, state or record change. It also runs when the source is
 * destroyed, when the visible set changes and after each click. clickButton runs the dataset call
 * inside runUserAction, so engine errors reach the user interaction and aborts pass silently, then
 * emits clicked.
 */
#include "ui/DBNavigator.h"

#include "engine/Dataset.h"
#include "platform/UserInteraction.h"
#include "ui/DBSupport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace ui {

using engine::DataSource;
using engine::Dataset;

namespace {

// One row of the button table: the flag, the object name set on the tool button, and the text used
// both as tooltip and accessible name.
struct ButtonInfo {
    DBNavigator::Button button;
    const char *name;
    const char *hint;
};

// The order here is the order of the buttons in the row and of m_buttons; slot turns a flag into
// an index of this table.
constexpr ButtonInfo Infos[] = {
    {DBNavigator::First, "nbFirst", "Primo record"},
    {DBNavigator::Prior, "nbPrior", "Record precedente"},
    {DBNavigator::Next, "nbNext", "Record successivo"},
    {DBNavigator::Last, "nbLast", "Ultimo record"},
    {DBNavigator::Insert, "nbInsert", "Inserisci record"},
    {DBNavigator::Delete, "nbDelete", "Cancella record"},
    {DBNavigator::Edit, "nbEdit", "Modifica record"},
    {DBNavigator::Post, "nbPost", "Registra modifiche"},
    {DBNavigator::Cancel, "nbCancel", "Annulla modifiche"},
    {DBNavigator::Refresh, "nbRefresh", "Aggiorna dati"},
};

int slot(DBNavigator::Button b)
{
    for (int i = 0; i < 10; ++i)
        if (Infos[i].button == b)
            return i;
    // A value that matches no entry falls back to index 0, the First button.
    return 0;
}

// The buttons' pictures, drawn so that they look the same on every platform.
QIcon drawIcon(DBNavigator::Button b, const QColor &ink)
{
    // Drawn on a 32 by 32 canvas and shown at 16 by 16 (setIconSize in the constructor), so the
    // picture is scaled down by half.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // A filled triangle 18 pixels tall, from y 7 to 25, with its point at tipX and its base at
    // baseX. A tipX below baseX points left (Prior: tip 10, base 22), one above points right
    // (Next: tip 22, base 10).
    auto triangle = [&p](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(tipX, 16);
        path.lineTo(baseX, 7);
        path.lineTo(baseX, 25);
        path.closeSubpath();
        p.drawPath(path);
    };
    QPen thick(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (b) {
    case DBNavigator::First:
        // First is a bar from x 8 to 11 with a left-pointing triangle whose tip at 12 touches it;
        // Last mirrors this on the right.
        p.drawRect(QRectF(8, 7, 3, 18));
        triangle(12, 24);
        break;
    case DBNavigator::Prior:
        triangle(10, 22);
        break;
    case DBNavigator::Next:
        triangle(22, 10);
        break;
    case DBNavigator::Last:
        triangle(20, 8);
        p.drawRect(QRectF(21, 7, 3, 18));
        break;
    case DBNavigator::Insert:
        p.drawRect(QRectF(14, 6, 4, 20));
        p.drawRect(QRectF(6, 14, 20, 4));
        break;
    case DBNavigator::Delete:
        p.drawRect(QRectF(6, 14, 20, 4));
        break;
    case DBNavigator::Edit: {
        QPainterPath path;
        path.moveTo(16, 6);
        path.lineTo(25, 22);
        path.lineTo(7, 22);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case DBNavigator::Post:
        p.setPen(thick);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 17), QPointF(13, 23), QPointF(25, 9)}));
        break;
    case DBNavigator::Cancel:
        p.setPen(thick);
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        p.drawLine(QPointF(23, 9), QPointF(9, 23));
        break;
    case DBNavigator::Refresh: {
        p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree. Starting at 90 degrees (the top) and
        // sweeping 270 counter-clockwise leaves the upper right quarter open, where the arrow head
        // is drawn.
        p.drawArc(QRectF(8, 8, 16, 16), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(15, 3);
        head.lineTo(22, 8);
        head.lineTo(15, 13);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    }
    p.end();
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    // The disabled state gets the same drawing at 30% opacity, so a disabled button shows a faded
    // copy of its own icon.
    QPixmap disabled(pm.size());
    disabled.fill(Qt::transparent);
    QPainter dp(&disabled);
    dp.setOpacity(0.3);
    dp.drawPixmap(0, 0, pm);
    dp.end();
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

// Post gets one ink, Cancel and Delete share a second, and every other button uses a third.
QColor inkFor(DBNavigator::Button b)
{
    switch (b) {
    case DBNavigator::Post:
        return QColor(0x2e, 0x7d, 0x32);
    case DBNavigator::Cancel:
    case DBNavigator::Delete:
        return QColor(0xc6, 0x28, 0x28);
    default:
        return QColor(0x1f, 0x3a, 0x68);
    }
}

} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Infos[i].name));
        b->setToolTip(QString::fromUtf8(Infos[i].hint));
        b->setAccessibleName(QString::fromUtf8(Infos[i].hint));
        b->setIcon(drawIcon(Infos[i].button, inkFor(Infos[i].button)));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        const Button which = Infos[i].button;
        connect(b, &QToolButton::clicked, this, [this, which] { clickButton(which); });
        layout->addWidget(b);
        // m_buttons is filled in table order, the order button() relies on when it looks up a flag
        // through slot.
        m_buttons[size_t(i)] = b;
    }
    // The stretch takes up spare width, so the buttons stay packed at the left edge.
    layout->addStretch(0);
    // With no source yet, dataset() is null, so every button starts disabled.
    updateButtons();
}

QToolButton *DBNavigator::button(Button which) const
{
    return m_buttons[size_t(slot(which))];
}

void DBNavigator::setDataSource(DataSource *source)
{
    // The same source again makes no new connections, so its signals do not arrive twice.
    if (m_source == source)
        return;
    // Drops every connection from the old source to this widget before the new source is wired.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::currentChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::stateChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::recordChanged, this, &DBNavigator::updateButtons);
        connect(source, &QObject::destroyed, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    // Hiding a button does not stop direct calls to clickButton, which therefore checks m_visible
    // itself.
    for (const ButtonInfo &info : Infos)
        button(info.button)->setVisible(buttons.testFlag(info.button));
    updateButtons();
}

Dataset *DBNavigator::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void DBNavigator::updateButtons()
{
    // Moving stays possible while editing: a move posts the record first.
    Dataset *ds = dataset();
    // Every flag below is false while there is no dataset or it is closed, so a closed dataset
    // leaves all buttons disabled.
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool modifiable = active && !ds->isReadOnly();
    const bool up = active && !ds->bof();
    const bool down = active && !ds->eof();
    button(First)->setEnabled(up);
    button(Prior)->setEnabled(up);
    button(Next)->setEnabled(down);
    button(Last)->setEnabled(down);
    button(Insert)->setEnabled(modifiable);
    // ds is dereferenced only when modifiable has already shown it to be non-null. Delete needs a
    // current record, or an edit in progress.
    button(Delete)->setEnabled(modifiable && (editing || ds->currentRecord() != nullptr));
    // Edit on an empty list would start a new record, so there it is offered only when Insert is
    // visible.
    button(Edit)->setEnabled(modifiable && !editing && (ds->currentRecord() || m_visible.testFlag(Insert)));
    button(Post)->setEnabled(modifiable && editing);
    button(Cancel)->setEnabled(modifiable && editing);
    button(Refresh)->setEnabled(active);
}

void DBNavigator::clickButton(Button which)
{
    Dataset *ds = dataset();
    // A button not shown cannot be pressed.
    if (!ds || !ds->isActive() || !m_visible.testFlag(which))
        return;
    runUserAction(m_ui, [&] {
        switch (which) {
        case First: ds->first(); break;
        case Prior: ds->prior(); break;
        case Next: ds->next(); break;
        case Last: ds->last(); break;
        case Insert: ds->insert(); break;
        case Edit:
            // On an empty list an edit starts a new record: not where insert is not offered.
            if (ds->currentRecord() || ds->isEditing() || m_visible.testFlag(Insert))
                ds->edit();
            break;
        case Post: ds->post(); break;
        case Cancel: ds->cancel(); break;
        case Refresh: ds->refresh(); break;
        case Delete:
            // The question is asked only when confirmation is on and a user interaction is set;
            // without an interaction the record is removed with no question.
            if (!m_confirmDelete || !m_ui || askDeleteRecord(*m_ui))
                ds->remove();
            break;
        }
    });
    // Runs whether the action completed or was refused, and clicked is emitted in both cases.
    updateButtons();
    Q_EMIT clicked(which);
}

} // namespace ui
