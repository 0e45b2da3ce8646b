/*
 * Edits the company header printed on reports, kept both in the data folder's company record,
 * reached through an optional Database, and in a section of a settings file. On opening it keeps
 * the six fields as shown and the record as stored; OK saves only the fields the person changed
 * plus those the shown header held differently from the record, then reads the header back from
 * the record and copies it to the file. While the VAT number is edited, a note shows what saving
 * would drop from the stored record. Without a database the typed fields are only checked, then
 * kept.
 */
#include "accounting/TFIntestazione.h"

#include "core/CompanyData.h"
#include "engine/EngineError.h"
#include "platform/IniFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

// The fields the window holds.
constexpr unsigned Held = core::CompanyName | core::CompanyAddress | core::CompanyPostCode | core::CompanyTown
                        | core::CompanyProvince | core::CompanyVatNumber;

} // namespace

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
    // Snapshot taken before any edit; ChangedCompanyFields compares against it to find what the
    // person changed.
    m_shown = typedCompany();
    if (m_db) {
        try {
            // On an engine error m_stored stays default-constructed.
            m_stored = core::ReadCompanyData(*m_db);
        } catch (const engine::EngineError &) {
            // No record yet: nothing of it can go.
        }
        // A header the record does not hold (the workstation's copy) is
        // written as if typed.
        m_notStored = core::ChangedCompanyFields(m_stored, m_shown, Held);
    }
    LNuovaDitta = new QLabel(this);
    LNuovaDitta->setObjectName(QStringLiteral("LNuovaDitta"));
    LNuovaDitta->setWordWrap(true);
    LNuovaDitta->hide();
    layout->addWidget(LNuovaDitta);
    // Only a change of the VAT number refreshes the note.
    connect(EPartitaIVA, &QLineEdit::textChanged, this, &TFIntestazione::ShowDropped);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOK"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFIntestazione::OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Width fixed at 420, height fitted to the content, which ShowDropped may grow later.
    resize(420, sizeHint().height());
}

// A missing key reads as an empty string; a blank section returns an empty header without opening
// the file.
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

// The record wins only when it names the company; an empty name or a missing record falls back to
// the settings section.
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

// Writes all six keys and returns whether the file was saved; a blank section writes nothing and
// returns false.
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

// The six fields as typed, with no trimming or case change.
core::CompanyData TFIntestazione::typedCompany() const
{
    core::CompanyData c;
    c.name = ERagione->text();
    c.address = EIndirizzo->text();
    c.postCode = ECap->text();
    c.town = ECitta->text();
    c.province = EProvincia->text();
    c.vatNumber = EPartitaIVA->text();
    return c;
}

void TFIntestazione::ShowDropped()
{
    // Without a database there is no stored record to lose fields from.
    if (!m_db)
        return;
    const core::CompanyData typed = typedCompany();
    // The fields counted as changed are those edited since opening plus those the record did not
    // hold, the same set OKClick writes.
    const QString note =
        core::CompanyFieldsDroppedNote(m_stored, typed, core::ChangedCompanyFields(m_shown, typed, Held) | m_notStored, Held);
    // Read before the label changes, so the resize below runs only when visibility flips.
    const bool shown = LNuovaDitta->isVisibleTo(this);
    LNuovaDitta->setText(note);
    LNuovaDitta->setVisible(!note.isEmpty());
    // The window grows to the note (and back), never squeezing its fields.
    if (isVisible() && shown != !note.isEmpty())
        adjustSize();
}

void TFIntestazione::OKClick()
{
    // The company's record first: bad data are said and the window stays open.
    // Only what the person changed is written over the record as stored now.
    core::CompanyData c = typedCompany();
    // Computed before the province is upper-cased, so a province differing from the shown one only
    // in case is not by that alone counted as changed.
    const unsigned changed = core::ChangedCompanyFields(m_shown, c, Held) | m_notStored;
    c.province = c.province.toUpper();
    QString error;
    // With a database SaveCompanyChanges writes the changed fields and fills error on failure;
    // without one CompanyDataRefusal only checks the data, and a nonempty text means refused.
    if (m_db ? !core::SaveCompanyChanges(*m_db, c, changed, Held, &error)
             : !(error = core::CompanyDataRefusal(c)).isEmpty()) {
        // Without a reportError callback the refusal is silent, yet the window still stays open.
        if (reportError)
            reportError(error);
        return;
    }
    if (m_db) {
        // Read back so the header reflects the record as now stored, including fields the window
        // did not touch.
        m_header = ReadFor(*m_db, m_file, m_section);
    } else {
        m_header = {ERagione->text(), EIndirizzo->text(), ECap->text(), ECitta->text(), EProvincia->text(),
                    EPartitaIVA->text()};
    }
    // Without a current data folder there is no section to keep it in: it
    // lasts for this run.
    Write(m_header, m_file, m_section);
    // Accepted even when Write returned false.
    accept();
}

} // namespace accounting
