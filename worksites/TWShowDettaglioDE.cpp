/*
 * Shows the lines of one stored document in a read-only grid. FormShow reloads the lines into a
 * table owned by the dialog each time the application shows it. It selects the lines of DOCD00
 * whose NUMERO equals DocumentNumber, ordered by RIGA. When that query fails or returns no
 * columns, an empty table with the same eight columns is used instead. FormHide runs on every hide
 * and in the destructor: it unhooks the grid and the data source and then frees the table, so
 * nothing keeps pointing at a freed table.
 */
#include "worksites/TWShowDettaglioDE.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "ui/DatasetGrid.h"

#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace worksites {

// Only the grid is built here. No data is loaded until the dialog is shown.
TWShowDettaglioDE::TWShowDettaglioDE(core::TDati &dati, QWidget *parent) : QDialog(parent), m_dati(dati)
{
    setObjectName(QStringLiteral("TWShowDettaglioDE"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setStyleSheet(QStringLiteral("QTableView { background-color: silver; }"));
    layout->addWidget(DBGrid1);
    m_source = std::make_unique<engine::DataSource>();
    resize(860, 420);
}

// m_source is destroyed before DBGrid1, because the grid is a child widget and is deleted later by
// QWidget's destructor. FormHide detaches the grid from the source first, so the grid never
// reaches a freed source.
TWShowDettaglioDE::~TWShowDettaglioDE()
{
    FormHide();
}

void TWShowDettaglioDE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore from minimised, and
    // must not reload the table. Only a show called by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TWShowDettaglioDE::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TWShowDettaglioDE::FormShow()
{
    setWindowTitle(WindowCaption);
    // This drops any table left from an earlier show, so showing the dialog twice starts again
    // from a fresh table.
    FormHide();
    m_lines = std::make_unique<engine::MemTable>(m_dati.database());
    m_lines->setName(QStringLiteral("QDettaglioDE"));
    engine::SqlStatement st(QStringLiteral("SELECT * FROM DOCD00 WHERE NUMERO="));
    // The number is appended as a numeric literal, not as a quoted string.
    st.value(double(DocumentNumber)).add(QStringLiteral(" ORDER BY RIGA"));
    // The grid shows its columns also when the statement failed or found nothing.
    bool loaded = false;
    try {
        // A thrown error is treated the same as a false return. Both lead to the empty fallback
        // table.
        loaded = m_dati.OpenSql(st.serverText(), m_lines.get(), true);
    } catch (const std::exception &) {
    }
    if (!loaded || m_lines->fieldCount() == 0) {
        m_lines->close();
        m_lines->clearFieldDefs();
        // Each column is defined as Char of length 20. The resulting table has no rows.
        for (const char *name : {"RIGA", "LISTINO", "CODART", "DESCRIZION", "QTA", "UM", "PREZZO2", "IVA"})
            m_lines->addFieldDef(QString::fromLatin1(name), engine::FieldType::Char, 20);
        m_lines->open();
    }
    // This covers an OpenSql that returned true but left the table closed.
    if (!m_lines->isActive())
        m_lines->open();
    m_lines->setReadOnly(true);
    m_source->setDataset(m_lines.get());
    DBGrid1->setDataSource(m_source.get());
    DBGrid1->setColumns({QStringLiteral("RIGA"), QStringLiteral("LISTINO"), QStringLiteral("CODART"),
                         QStringLiteral("DESCRIZION"), QStringLiteral("QTA"), QStringLiteral("UM"),
                         QStringLiteral("PREZZO2"), QStringLiteral("IVA")},
                        {QStringLiteral("Riga"), QStringLiteral("Listino"), QStringLiteral("Codice"),
                         QStringLiteral("Descrizione"), QString(), QString(), QStringLiteral("Prezzo riga"),
                         QStringLiteral("Iva")});
    // The line's amount reads as money: two decimals, thousands separated.
    DBGrid1->datasetModel()->setColumnLook(QStringLiteral("PREZZO2"), ui::DatasetModel::ColumnLook::Money);
    DBGrid1->fitColumns();
    m_lines->first();
    // Wide enough for every column, within the screen.
    int width = DBGrid1->verticalHeader()->width() + 2 * DBGrid1->frameWidth() + 24;
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        width += DBGrid1->columnWidth(c);
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    resize(std::max(width, 600), height());
}

void TWShowDettaglioDE::FormHide()
{
    if (!m_lines)
        return;
    DBGrid1->setDataSource(nullptr);
    m_source->setDataset(nullptr);
    m_lines->close();
    m_lines.reset();
}

} // namespace worksites
