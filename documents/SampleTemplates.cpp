#include "documents/SampleTemplates.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"

#include <QStringList>
#include <QVariantList>

namespace documents {

void FillSampleCompanyAndTemplates(engine::Database &db)
{
    engine::Transaction tx(db);

    // The company's own account, where its bank receipts are presented.
    {
        const QStringList fields{"CODBANCA", "DESCRIZION", "AGENZIA", "INDIRIZZO", "CAP", "LOCALITA",
                                 "PROVINCIA", "ABI",        "CAB",     "CC",        "IBAN"};
        const QVariantList values{"B00",   "BANCA DEL LARIO", "Filiale di Como", "PIAZZA CAVOUR 2", "22100",
                                  "Como",  "CO",              "03069",           "10900",
                                  "000012345678", "IT22Z0306910900000012345678"};
        engine::RowWriter bank(db, db.table(QStringLiteral("Banca.DBF")), fields);
        for (int i = 0; i < fields.size(); ++i)
            bank.set(i, values[i]);
        bank.insert();
    }

    // The company: the seller of its documents and the creditor of its bank files.
    {
        const QStringList fields{"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA",
                                 "PIVA",   "CF",        "CODSIA", "CODBANCA"};
        const QVariantList values{"IMPIANTI ELETTRICI LARIO SRL", "VIA MANZONI 18", "22100", "COMO", "CO",
                                  "03123450136", "03123450136", "T4C2L", "B00"};
        engine::RowWriter company(db, db.table(QStringLiteral("Parametri.db")), fields);
        for (int i = 0; i < fields.size(); ++i)
            company.set(i, values[i]);
        company.insert();
    }

    // Every type prints with the shipped template, by its bare name.
    db.exec(QStringLiteral("UPDATE %1 SET DLLSTAMPA = ?")
                .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))),
            {QString::fromLatin1(SampleDocumentTemplate)});

    tx.commit();
}

} // namespace documents
