#include "accounting/TFIntestazione.h"

#include "core/CompanyData.h"
#include "engine/EngineError.h"
#include "platform/IniFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounting {

TFIntestazione::TFIntestazione(CompanyHeader &header, const QString &databaseIni, const QString &section,
                               QWidget *parent, engine::Database *db)
    : QDialog(parent), m_header(header), m_file(databaseIni), m_section(section), m_db(db)
{
    setObjectName(QStringLiteral("FIntestazione"));
    setWindowTitle(QStringLiteral("Intestazione ditta corrente"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto edit = [&](const char *name, const char *caption, const QString &value) {
        auto *e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    ERagione = edit("ERagione", "Ragione sociale", header.Ragione);
    EIndirizzo = edit("EIndirizzo", "Indirizzo", header.Indirizzo);
    ECap = edit("ECap", "CAP", header.Cap);
    ECitta = edit("ECitta", "Citta", header.Citta);
    EProvincia = edit("EProvincia", "Provincia", header.Provincia);
    EPartitaIVA = edit("EPartitaIVA", "Partita IVA", header.PartitaIVA);
    // Widths as the company's record keeps them.
    for (auto [e, width] : {std::pair{ERagione, 60}, {EIndirizzo, 60}, {ECap, 5}, {ECitta, 40}, {EProvincia, 2},
                            {EPartitaIVA, 16}})
        e->setMaxLength(width);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOK"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFIntestazione::OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

CompanyHeader TFIntestazione::Read(const QString &databaseIni, const QString &section)
{
    CompanyHeader h;
    if (section.trimmed().isEmpty())
        return h;
    const platform::IniFile ini(databaseIni);
    h.Ragione = ini.readString(section, QStringLiteral("Ragione"), {});
    h.Indirizzo = ini.readString(section, QStringLiteral("Indirizzo"), {});
    h.Cap = ini.readString(section, QStringLiteral("Cap"), {});
    h.Citta = ini.readString(section, QStringLiteral("Citta"), {});
    h.Provincia = ini.readString(section, QStringLiteral("Provincia"), {});
    h.PartitaIVA = ini.readString(section, QStringLiteral("PartitaIVA"), {});
    return h;
}

CompanyHeader TFIntestazione::ReadFor(engine::Database &db, const QString &databaseIni, const QString &section)
{
    try {
        const core::CompanyData c = core::ReadCompanyData(db);
        if (!c.name.isEmpty())
            return {c.name, c.address, c.postCode, c.town, c.province, c.vatNumber};
    } catch (const engine::EngineError &) {
        // A folder without the company's record: the workstation's header.
    }
    return Read(databaseIni, section);
}

bool TFIntestazione::Write(const CompanyHeader &h, const QString &databaseIni, const QString &section)
{
    if (section.trimmed().isEmpty())
        return false;
    platform::IniFile ini(databaseIni);
    ini.writeString(section, QStringLiteral("Ragione"), h.Ragione);
    ini.writeString(section, QStringLiteral("Indirizzo"), h.Indirizzo);
    ini.writeString(section, QStringLiteral("Cap"), h.Cap);
    ini.writeString(section, QStringLiteral("Citta"), h.Citta);
    ini.writeString(section, QStringLiteral("Provincia"), h.Provincia);
    ini.writeString(section, QStringLiteral("PartitaIVA"), h.PartitaIVA);
    return ini.save();
}

void TFIntestazione::OKClick()
{
    // The company's record first: bad data are said and the window stays open.
    core::CompanyData c;
    c.name = ERagione->text();
    c.address = EIndirizzo->text();
    c.postCode = ECap->text();
    c.town = ECitta->text();
    c.province = EProvincia->text().toUpper();
    c.vatNumber = EPartitaIVA->text();
    // The window holds these fields; what it does not show of a sample company goes.
    const unsigned held = core::CompanyName | core::CompanyAddress | core::CompanyPostCode | core::CompanyTown
                        | core::CompanyProvince | core::CompanyVatNumber;
    // The window has no fiscal code: another company's stored one goes, said.
    const QString dropped = m_db ? core::CompanyFieldsDroppedNote(*m_db, c, held) : QString();
    QString error;
    if (m_db ? !core::SaveCompanyFields(*m_db, c, held, &error)
             : !(error = core::CompanyDataRefusal(c)).isEmpty()) {
        if (reportError)
            reportError(dropped.isEmpty() ? error : error + QLatin1Char('\n') + dropped);
        return;
    }
    if (!dropped.isEmpty() && tell)
        tell(dropped);
    m_header.Ragione = ERagione->text();
    m_header.Indirizzo = EIndirizzo->text();
    m_header.Cap = ECap->text();
    m_header.Citta = ECitta->text();
    m_header.Provincia = EProvincia->text();
    m_header.PartitaIVA = EPartitaIVA->text();
    // Without a current data folder there is no section to keep it in: it
    // lasts for this run.
    Write(m_header, m_file, m_section);
    accept();
}

} // namespace accounting
