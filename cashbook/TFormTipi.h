#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace platform {
class IUserInteraction;
}

namespace cashbook {

class TDati;

// The chooser of the document type to import: the types whose documents
// have due dates, as icons with their descriptions.
class TFormTipi : public QDialog {
    Q_OBJECT
public:
    // `iconFolders` are looked through, in order, for a type's icon file.
    TFormTipi(TDati &dati, const QStringList &iconFolders, platform::IUserInteraction *ui,
              QWidget *parent = nullptr);

    enum Role { CodeRole = Qt::UserRole, SignRole };

    QListWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // "Annulla"

    // Fills the list from the document types (done when the window shows).
    void FormShow();

    // The chosen type: code, sign text and description; empty when none.
    QString selectedCode() const;
    QString selectedSign() const;
    QString selectedDescription() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QListWidgetItem *selected() const;

    TDati &m_dati;
    QStringList m_iconFolders;
    platform::IUserInteraction *m_ui;
};

} // namespace cashbook
