#include "documents/TFLTDoc.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "documents/Host.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace documents {

TFLTDoc::TFLTDoc(Host &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_list(std::make_unique<engine::MemTable>(host.dati().database())),
      m_source(std::make_unique<engine::DataSource>())
{
    setObjectName(QStringLiteral("FLTDoc"));
    m_list->setName(QStringLiteral("ListaDocumenti"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setUserInteraction(m_host.ui());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Apri"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Esci"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFLTDoc::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (ListMode == 0)
            BitBtn1Click();
    });
    resize(720, 420);
}

TFLTDoc::~TFLTDoc()
{
    DBGrid1->setDataSource(nullptr);
}

void TFLTDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowTitle((ListMode == 3 ? QStringLiteral("Cancella documenti : ") : QStringLiteral("Apri documento : "))
                   + TypeDescription);
    BitBtn1->setText(ListMode == 3 ? QStringLiteral("Cancella") : QStringLiteral("Apri"));
    Reload();
}

void TFLTDoc::Reload()
{
    DBGrid1->setDataSource(nullptr);
    engine::SqlStatement st(QStringLiteral("SELECT NUMERO, ANNO, NUMDOC, DATA, CODCLI, RAGSOC, TOTALE FROM doct00"));
    st.line(QStringLiteral("WHERE TIPODOC = ")).value(TypeFilter);
    if (!YearText.trimmed().isEmpty())
        st.line(QStringLiteral("AND ANNO = ")).value(YearText.trimmed());
    if (!CustomerFilter.trimmed().isEmpty())
        st.line(QStringLiteral("AND CODCLI = ")).value(CustomerFilter.trimmed());
    st.line(QStringLiteral("ORDER BY ANNO, NUMDOC"));
    m_list->close();
    if (!m_host.dati().OpenSql(st.serverText(), m_list.get(), true))
        return;
    if (!m_list->isActive())
        m_list->open();
    m_source->setDataset(m_list.get());
    DBGrid1->setDataSource(m_source.get());
    DBGrid1->setColumns({QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("CODCLI"),
                         QStringLiteral("RAGSOC"), QStringLiteral("TOTALE")},
                        {QStringLiteral("Anno"), QStringLiteral("Numero"), QStringLiteral("Data"),
                         QStringLiteral("Cliente"), QStringLiteral("Ragione sociale"), QStringLiteral("Totale")});
    DBGrid1->fitColumns();
}

int TFLTDoc::Count() const
{
    return m_list->isActive() ? m_list->recordCount() : 0;
}

bool TFLTDoc::SelectNumero(qint64 numero)
{
    return m_list->isActive() && m_list->locate(QStringLiteral("NUMERO"), {double(numero)});
}

qint64 TFLTDoc::currentNumero() const
{
    if (!m_list->isActive() || m_list->isEmpty())
        return -1;
    return qint64(m_list->fieldByName(QStringLiteral("NUMERO")).asFloat());
}

void TFLTDoc::BitBtn1Click()
{
    const qint64 numero = currentNumero();
    if (numero < 0)
        return;
    core::DocumentSession &session = m_host.session();
    if (ListMode == 3) {
        if (!m_host.ui()->askYesNo(QStringLiteral("Vuoi veramente cancellare il documento/i?")))
            return;
        if (numero == session.NrInt()) {
            m_host.main.ShowWarning(QStringLiteral("Non posso cancellare il documento corrente."));
            return;
        }
        bool deleted = false;
        ui::runUserAction(m_host.ui(), [&] { deleted = m_host.store().DeleteDocument(numero); });
        Q_UNUSED(deleted)
        Reload(); // the list stays open for the next one
        return;
    }
    bool opened = false;
    ui::runUserAction(m_host.ui(), [&] {
        opened = m_host.store().OpenDocument(session.NrInt(), numero, TypeFilter, TypeDescription, VatInclusive);
    });
    if (!opened) {
        m_host.main.ShowWarning(QStringLiteral("Il documento selezionato non può essere aperto."));
        return;
    }
    accept();
}

} // namespace documents
