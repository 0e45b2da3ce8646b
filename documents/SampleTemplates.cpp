#include "documents/SampleTemplates.h"
#include "documents/SampleData.h"

#include "core/CompanyData.h"

#include "engine/Database.h"
#include "platform/IniFile.h"

#include <QDir>

#include <QStringList>
#include <QVariantList>

namespace documents {

void FillSampleCompanyAndTemplates(engine::Database &db)
{
    engine::Transaction tx(db);

    // The company's own account, where its bank receipts are presented.
    InsertSampleRows(db, QStringLiteral("Banca.DBF"),
                     {"CODBANCA", "DESCRIZION", "AGENZIA", "INDIRIZZO", "CAP", "LOCALITA", "PROVINCIA", "ABI", "CAB",
                      "CC", "IBAN"},
                     {{"B00", "BANCA DEL LARIO", "Filiale di Como", "PIAZZA CAVOUR 2", "22100", "Como", "CO", "03069",
                       "10900", "000012345678", "IT22Z0306910900000012345678"}});

    // The company: the seller of its documents and the creditor of its bank files.
    core::SaveCompanyData(db, core::SampleCompanyData());

    // Every type prints with the shipped template, by its bare name.
    db.exec(QStringLiteral("UPDATE %1 SET DLLSTAMPA = ?")
                .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))),
            {QString::fromLatin1(SampleDocumentTemplate)});

    tx.commit();
}

bool WriteSampleReportTemplates(const QString &programFolder)
{
    QDir().mkpath(programFolder);
    platform::IniFile ini(QDir(programFolder).filePath(QStringLiteral("Tarvello.ini")));
    const QString section = QStringLiteral("Report");
    for (const auto &[report, file] : SampleReportTemplates)
        if (ini.readString(section, QString::fromLatin1(report)).trimmed().isEmpty())
            ini.writeString(section, QString::fromLatin1(report), QString::fromLatin1(file));
    return ini.save();
}

} // namespace documents
