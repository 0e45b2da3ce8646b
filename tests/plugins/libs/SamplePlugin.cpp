// A sample plug-in of the main window. It adds two commands at the end of
// the "Servizi" menu that work on the open document through the host
// commands: one adds a comment line with the working year, the other lets
// the user pick a payment term and adds it as a comment. The first is also
// offered in a submenu "Esempio plug-in" of the document lines' pop-up menu.
// It is built as a shared library; copied into the program folder with the
// extension ".tr" it is loaded at the next start.

#include "plugins/PluginApi.h"

#include <QVariantList>

namespace {

class SamplePlugin : public plugins::ITRPlugin {
public:
    QString GetName() override { return QStringLiteral("Esempio"); }

    bool Initialize(plugins::TTRPluginManager *, QCoreApplication *, const QString &,
                    plugins::IHostApplication *host, core::IDataAccess *, core::IDataAccess *) override
    {
        m_host = host;
        return m_host != nullptr;
    }

    int GetCommandCount() override { return 3; }

    void GetCommand(int index, QString &caption, QString &hint, QString &data, QString &name, QIcon &bitmap,
                    plugins::TNotifyEvent &event) override
    {
        bitmap = QIcon();
        data.clear();
        if (index == 0 || index == 2) {
            caption = index == 0 ? QStringLiteral("MainMenu1:Servizi1->Commento con l'anno (esempio)")
                                 : QStringLiteral("PopupMenu1:Esempio plug-in->Commento con l'anno");
            hint = QStringLiteral("Aggiunge al documento una riga di commento con l'anno di lavoro");
            name = index == 0 ? QStringLiteral("EsempioCommentoAnno") : QStringLiteral("EsempioRigheCommentoAnno");
            event = [this](QObject *) { addYearComment(); };
        } else {
            caption = QStringLiteral("MainMenu1:Servizi1->Commento di pagamento (esempio)");
            hint = QStringLiteral("Aggiunge al documento il pagamento scelto dalla lista");
            name = QStringLiteral("EsempioCommentoPagamento");
            event = [this](QObject *) { addPaymentComment(); };
        }
    }

private:
    void addYearComment()
    {
        const QString year = m_host->ExecuteHostCommand(QStringLiteral("ExtractAnno")).toString();
        m_host->ExecuteHostCommand(QStringLiteral("MostraStatus"),
                                   QVariantList{QStringLiteral("Esempio"), QStringLiteral("Riga di commento"), 1});
        QVariant params = QVariantList{QString(QStringLiteral("Riga aggiunta dal plug-in di esempio, anno ") + year), -1};
        const bool inserted = m_host->ExecuteHostCommand(QStringLiteral("InserisciRigaCommento"), params).toBool();
        m_host->ExecuteHostCommand(QStringLiteral("IncrementaStatus"));
        m_host->ExecuteHostCommand(QStringLiteral("NascondiStatus"));
        if (!inserted)
            m_host->ExecuteHostCommand(QStringLiteral("MyShowMessage"),
                                       QStringLiteral("Nessuna riga aggiunta: aprire un documento."));
    }

    void addPaymentComment()
    {
        QVariant params = QVariantList{
            QString(),                                                          // filter (not read)
            QVariantList{QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")}, // columns
            QVariantList{QStringLiteral("Codice"), QStringLiteral("Descrizione")},
            QStringLiteral("CODICE"),                                           // index
            QStringLiteral("CODICE"),                                           // key field
            QString(),                                                          // key value
            QString(),
            QString(),
            QVariantList{QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")}, // returned fields
            QVariantList{},                                                     // returned values
        };
        if (!m_host->ExecuteHostCommand(QStringLiteral("Pagamenti"), params).toBool())
            return;
        const QVariantList values = params.toList().at(9).toList();
        QVariant line = QVariantList{QStringLiteral("Pagamento: %1 %2")
                                         .arg(values.value(0).toString().trimmed(),
                                              values.value(1).toString().trimmed()),
                                     -1};
        m_host->ExecuteHostCommand(QStringLiteral("InserisciRigaCommento"), line);
    }

    plugins::IHostApplication *m_host = nullptr;
};

} // namespace

TARVELLO_PLUGIN(SamplePlugin)
