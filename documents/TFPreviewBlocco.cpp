/*
 * Builds a read-only preview dialog for a block table: a bold label with the file's name, a grid
 * over the table, and two buttons that close the dialog with OK or cancel. The dialog owns a
 * DataSource bound to the caller's MemTable, and the grid reads the rows through it. Display
 * formats are put on the price fields before the grid is bound. The window width is fitted to the
 * grid once, on the first show, and the destructor unbinds the grid before the DataSource is
 * released.
 */
#include "documents/TFPreviewBlocco.h"

#include "core/Util.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

TFPreviewBlocco::TFPreviewBlocco(engine::MemTable &block, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_source(std::make_unique<engine::DataSource>(&block))
{
    setObjectName(QStringLiteral("FPreviewBlocco"));
    setWindowTitle(QStringLiteral("Anteprima blocco"));
    resize(760, 420);

    // completeBaseName drops only the last suffix, so "cucina.v2.blk" shows as "cucina.v2".
    Label1 = new QLabel(QFileInfo(fileName).completeBaseName(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    // Line amounts read as money, unit prices with their own decimals.
    if (engine::Field *f = block.findField(QStringLiteral("PREZZO2")))
        f->setDisplayFormat(QLatin1String(core::DisplayFormat2));
    // Each format is set only when the block has that field, so a block without price columns
    // still opens.
    if (engine::Field *f = block.findField(QStringLiteral("PREZZO1")))
        f->setDisplayFormat(QStringLiteral("#,##0.00##"));

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_source.get());
    DBGrid1->setReadOnly(true);
    // Field names and titles pair up by position, so the column indexes used below (0 for CODFORN,
    // 1 for DESCRIZION) depend on this order.
    DBGrid1->setColumns({QStringLiteral("CODFORN"), QStringLiteral("DESCRIZION"), QStringLiteral("UM"),
                         QStringLiteral("QTA"), QStringLiteral("NPEZZI"), QStringLiteral("PREZZO1"),
                         QStringLiteral("PREZZO2"), QStringLiteral("IVA"), QStringLiteral("CCOMMESSA"),
                         QStringLiteral("NOTE")},
                        {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("U.M."),
                         QStringLiteral("Q.tà"), QStringLiteral("N. Pz."), QStringLiteral("Prz. unitario"),
                         QStringLiteral("Totale riga"), QStringLiteral("% Iva"), QStringLiteral("Commessa"),
                         QStringLiteral("Note")});
    // The supplier code column is there but shown without width.
    DBGrid1->setColumnHidden(0, true);
    DBGrid1->setColumnWidth(1, 329);

    BitBtn1 = new QPushButton(QStringLiteral("&Importa"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Because BitBtn1 is the default button, Enter imports; the caller reads the outcome from the
    // dialog's result.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
}

void TFPreviewBlocco::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag limits the fitting to the first show, so a width the user sets later is not reset
    // when the dialog is shown again.
    if (!m_fitted) {
        m_fitted = true;
        ui::FitFormWidthToGrid(this, DBGrid1);
    }
}

TFPreviewBlocco::~TFPreviewBlocco()
{
    // The DataSource member is destroyed after this body runs but before the base destructor
    // deletes the child grid, so the grid is unbound here to avoid holding a pointer to it.
    DBGrid1->setDataSource(nullptr);
}

} // namespace documents
