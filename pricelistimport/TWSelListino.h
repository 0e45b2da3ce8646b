#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace pricelistimport {

class TFImpList;

// "Seleziona il file delle impostazioni": the start window of Orvetta. It
// presses "&Avvia" by itself as soon as it shows: the settings file named by
// the first argument is opened in the import form, or with "METEL.LIS" a
// new supplier's settings file is made from the template first. Closing it
// ends the program.
class TWSelListino : public QWidget {
    Q_OBJECT
public:
    TWSelListino(const QStringList &arguments, const QString &programFolder, engine::Database &db,
                 platform::IUserInteraction &ui, TFImpList &importForm, QWidget *parent = nullptr);

    QString SupplierAbbreviation;
    QString SettingsFile;
    // The template shipped beside the programs, installed into the program
    // folder on first use.
    QString ShippedTemplate;

    QPushButton *BitBtn1 = nullptr;

Q_SIGNALS:
    void importFormShown();

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_arguments;
    QString m_programFolder;
    engine::Database &m_db;
    platform::IUserInteraction &m_ui;
    TFImpList &m_importForm;
    bool m_shown = false;
};

} // namespace pricelistimport
