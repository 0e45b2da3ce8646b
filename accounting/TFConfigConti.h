#pragma once

#include "accounting/PostingAccounts.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace platform {
class IUserInteraction;
}

namespace accounting {

// "Configurazione CONTI": the posting accounts of [Conti] and the switch of
// automatic VAT protocols.
class TFConfigConti : public QDialog {
    Q_OBJECT
public:
    TFConfigConti(PostingAccounts &accounts, const QString &settingsFile, platform::IUserInteraction *ui,
                  QWidget *parent = nullptr);

    // Opens the chart in pick mode with a text; the chosen key, or none.
    std::function<std::optional<QString>(const QString &searchText)> pickAccount;
    // The chart's own form of a typed account; none when the chart lacks it.
    // Without it every text is taken as typed.
    std::function<std::optional<QString>(const QString &typed)> chartAccount;
    // Whether an account of the chart takes postings (none set: every one does).
    std::function<bool(const QString &csp)> takesPostings;

    QMap<QString, QLineEdit *> edits; // by key
    QCheckBox *CheckBox1;

public Q_SLOTS:
    void CheckBox1Click();
    void BitBtn1Click();

private:
    PostingAccounts &m_accounts;
    QString m_file;
    platform::IUserInteraction *m_ui;

private:
    QMap<QString, QString> m_captions; // of the accounts' fields, by key
};

} // namespace accounting
