#pragma once

#include "accounting/ReportOutput.h"

class QWidget;

namespace accounting {

// The print and save dialogs of the report preview, as Qt dialogs.
class TFReportDialogs : public IReportDialogs {
public:
    explicit TFReportDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    std::optional<PrintRequest> askPrint(bool raw, int minPage, int maxPage, int from, int to) override;
    std::optional<QString> askSaveFile(const QString &title, const QString &defaultName, const QString &filter) override;

private:
    QWidget *m_parent;
};

} // namespace accounting
