#pragma once
// CSV exports of a session's stored data: its track, the per-frame speeds
// of every included session, and its photometry signals (one combined file
// or one file per wavelength, each named by its wavelength).
//
// Coordinates: x as stored, y turned upwards (frame height - y), both in
// calibration units when the session's source is calibrated; a point that
// was not found or lies outside the arena is ",-10000". Each export checks
// the job's running flag before every row and posts kExportJobMessage
// (0 a step, 3 a row written, 1 finished or cancelled) with the rows done
// << 32 | the rows in all. Lines end in CR LF.
//
// Threading: one export per worker thread; they read files only.

#include <filesystem>
#include <string>

#include "experiments/SessionResults.h"

namespace brennot {

class CsvExports {
public:
    explicit CsvExports(HZN_ExperimentList& list) : list_(list) {}

    /// The track of session `session` of the current experiment.
    bool ExportSessionTrackCsv(int session, const std::filesystem::path& path, StoreJobControl& job);
    /// Speeds between consecutive records of every included body-tracking
    /// session: `frames` - 1 rows (0: the smallest frame count).
    bool ExportSpeedTableCsv(const std::filesystem::path& path, StoreJobControl& job, std::int32_t frames = 0);
    /// The photometry of session `session`: with `separate` one file per
    /// wavelength (base + "_465nm.csv", "_410nm.csv", "_560nm.csv"), else
    /// one combined file at `path`.
    bool ExportSessionPhotometryCsv(int session, bool separate, const std::filesystem::path& path,
                                    StoreJobControl& job);

private:
    const HZN_Trial* Session(int i) const;
    HZN_ExperimentList& list_;
};

}  // namespace brennot
