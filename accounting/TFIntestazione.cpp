#include "accounting/TFIntestazione.h"

#include "platform/IniFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounting {

TFIntestazione::TFIntestazione(CompanyHeader &header, const QString &databaseIni, const QString &section,
                               QWidget *parent)
    : QDialog(parent), m_header(header), m_file(databaseIni), m_section(section)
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
