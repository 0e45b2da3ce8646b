/*
 * Builds the start window, which presses its only button by itself once it is first shown. The
 * press reads the first program argument. With none, it explains how to start and closes. With the
 * template's name, it asks for a new supplier abbreviation, copies the template into that
 * supplier's settings file and writes the name into it. In every case that gets this far, it hands
 * the abbreviation and settings file to the import form and shows that form application-modal.
 * When the import form finishes, its finished signal closes this window too.
 */
#include "pricelistimport/TWSelListino.h"

#include "core/Util.h"
#include "platform/UserInteraction.h"
#include "pricelistimport/Supplier.h"
#include "pricelistimport/TFImpList.h"
#include "ui/WindowReturn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pricelistimport {

TWSelListino::TWSelListino(const QStringList &arguments, const QString &programFolder,
                           engine::Database &db, platform::IUserInteraction &ui, TFImpList &importForm,
                           QWidget *parent)
    : QWidget(parent), m_arguments(arguments), m_programFolder(programFolder), m_db(db), m_ui(ui),
      m_importForm(importForm)
{
    setObjectName(QStringLiteral("TWSelListino"));
    setWindowTitle(QStringLiteral("Seleziona il file delle impostazioni"));
    ui::WindowReturn::install(this);
    BitBtn1 = new QPushButton(QStringLiteral("&Avvia"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BitBtn1);
    resize(320, 80);
    connect(BitBtn1, &QPushButton::clicked, this, &TWSelListino::BitBtn1Click);
    // The start window does not outlive the import form: whatever way the form ends, this window
    // closes with it.
    connect(&m_importForm, &QDialog::finished, this, &QWidget::close);
}

void TWSelListino::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown limits the automatic start to the first show, so a later show of the same window
    // does not run the import a second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TWSelListino::FormShow()
{
    SupplierAbbreviation.clear();
    // A zero-delay single shot runs the click from the event loop after showEvent returns, so any
    // dialog it raises has a visible window to sit on, and close() is not called from inside
    // showEvent.
    QTimer::singleShot(0, this, &TWSelListino::BitBtn1Click);
}

void TWSelListino::BitBtn1Click()
{
    // Started by hand without a settings file: what it needs and where it is
    // started from, instead of a search for a file named ".lis".
    if (m_arguments.value(1).trimmed().isEmpty()) {
        // value(1) gives an empty string when there is no argument at all, so a missing argument
        // and a blank one both end here.
        m_ui.showWarning(QStringLiteral(
            "Orvetta importa il listino di un fornitore e si avvia da Tarvello: menu Servizi, "
            "\"Gestione listini\", \"Aggiorna\" su un listino \".LIS\".\n"
            "A mano si avvia con il file delle impostazioni del fornitore:\n"
            "    Orvetta <sigla del fornitore>.lis\n"
            "oppure, per un nuovo fornitore:\n"
            "    Orvetta METEL.LIS"));
        close();
        return;
    }
    // Only the file's name counts: the settings files live in the program folder.
    const QString argument = QFileInfo(m_arguments.value(1)).fileName();
    // The last dot splits off the extension: "ABC.lis" gives "ABC", "A.B.lis" gives "A.B", and
    // "ABC" with no dot stays "ABC".
    const qsizetype dot = argument.lastIndexOf(QLatin1Char('.'));
    SupplierAbbreviation = dot < 0 ? argument : argument.left(dot);
    // The template's own stem is not offered as a suggestion in the input box below; the
    // comparison is case-sensitive.
    if (SupplierAbbreviation == QLatin1String("METEL"))
        SupplierAbbreviation.clear();

    // This comparison upper-cases the argument, so any spelling of the template name starts a new
    // supplier.
    if (argument.toUpper() == QLatin1String(TemplateFileName)) {
        const std::optional<QString> answer =
            m_ui.askInput(QStringLiteral("Creazione parametri di un nuovo listino:"),
                          QStringLiteral("Abbreviativo del fornitore (maiusc. max 10 car.):"), SupplierAbbreviation);
        // Cancel gives no value, and the window closes before anything is created.
        if (!answer) {
            close();
            return;
        }
        SupplierAbbreviation = CleanAbbreviation(*answer);
        // The result is not read here: only emptiness is checked next, and the warning covers both
        // an invalid abbreviation and one already in use.
        IsSupplierAbbreviationFree(m_db, SupplierAbbreviation);
        if (SupplierAbbreviation.isEmpty()) {
            m_ui.showWarning(QStringLiteral("Abbreviativo di fornitore non valido o già presente."));
            close();
            return;
        }
        // Both names are looked up in the program folder without regard to case.
        const QString target = FindFileNoCase(m_programFolder, SupplierAbbreviation + QStringLiteral(".lis"));
        const QString templateFile = FindFileNoCase(m_programFolder, QLatin1String(TemplateFileName));
        // The template is installed from the shipped copy first. A failed install, a missing
        // template or a failed copy all give the same warning.
        if (!InstallTemplate(m_programFolder, ShippedTemplate) || !QFile::exists(templateFile)
            || !core::CopyFileOver(templateFile, target)) {
            m_ui.showWarning(QStringLiteral("Il file contenente le impostazioni base è stato cancellato. "
                                            "Impossibile creare un nuovo listino."));
            close();
            return;
        }
        // QFile::copy keeps the source's permissions, so owner write is added so that the supplier
        // name can be written into the copy.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        WriteSupplierName(target, SupplierAbbreviation);
    }

    // The file is looked up again for both an existing supplier (abbreviation taken from the
    // argument) and a new one (abbreviation from the answer).
    SettingsFile = FindFileNoCase(m_programFolder, SupplierAbbreviation + QStringLiteral(".lis"));
    m_importForm.SupplierAbbreviation = SupplierAbbreviation;
    m_importForm.SettingsFile = SettingsFile;
    m_importForm.setWindowModality(Qt::ApplicationModal);
    m_importForm.show();
    // importFormShown is emitted only when the form really became visible; main's screenshot hook
    // waits for it.
    if (m_importForm.isVisible())
        Q_EMIT importFormShown();
}

} // namespace pricelistimport
