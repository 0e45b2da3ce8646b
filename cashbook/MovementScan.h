#pragma once

#include "cashbook/ReportRows.h"

#include <QString>

#include <vector>

namespace engine {
class Database;
class Dataset;
}
namespace platform {
class IProgress;
}

namespace cashbook {

// The progress captions of the builds.
struct ScanCaption {
    QString caption;
    QString text;
};
ScanCaption ReportScanCaption();
ScanCaption ChartScanCaption();

// Reads the movements of a dataset from its first row to its last, showing
// the progress window with a step per movement. The dataset's controls are
// disabled meanwhile.
std::vector<Movement> ScanMovements(engine::Dataset &movements, platform::IProgress &progress,
                                    const ScanCaption &caption);
// Reads every movement dated within the period, whatever the main window
// shows, in date order.
std::vector<Movement> ScanPeriod(engine::Database &db, const Period &period, platform::IProgress &progress,
                                 const ScanCaption &caption);

} // namespace cashbook
