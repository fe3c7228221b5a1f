#pragma once
// The track and photometry files a recording leaves in the experiment
// folder, read through the recorder's own data-file reader. A file whose
// stored record count is 0 or larger than what the file holds (a recording
// that never stopped cleanly) is read by the whole records present, and the
// recovery is logged.
//
// The photometry reader turns a file's fibre layout into an arena of fibre
// zones for the source that recorded it; putting that arena into the
// source's engine (under its lock) is the caller's.
//
// Threading: plain functions.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/design/HZN_Arena.h"
#include "engine/recorder/DataFileReader.h"
#include "experiments/HZN_Experiment.h"

namespace brennot {

/// Opens a session's track or photometry file. False with a message when
/// it is missing or damaged; logs when the record count was recovered.
bool OpenSessionDataFile(const std::filesystem::path& path, DataFileReader& reader, std::string* error = nullptr);

/// The three signal windows of one fibre (seconds): F0 averaging, F0 minimum, denoising.
using FiberWindows = std::array<double, 3>;

/// A photometry file's fibre layout, as a source's arena.
struct FiberLayout {
    std::unique_ptr<HZN_Arena> arena;
    std::vector<FiberWindows> windows;  ///< one per fibre (zone)
};

/// Builds the arena of fibre zones for source `source` (0-7). Zone names:
/// short "ZS%d.%d" and long "Zone %d" for a behaviour source, "F%d" and
/// "Fiber %d" for a photometry source; an all-zero colour becomes blue 1.
/// Each fibre's shapes are rebuilt into its zone; a polygon from its points.
FiberLayout BuildFiberLayout(int source, bool photometryRole, std::span<const DataFileFiber> fibers, int frameWidth,
                             int frameHeight);

/// The session's photometry files that exist, by wavelength (465, 410,
/// 560 nm): an empty path where the name is empty, not a ".bnpt" name or
/// the file is missing.
std::array<std::filesystem::path, kWavelengthCount> SessionPhotometryFiles(const std::filesystem::path& folder,
                                                                           const HZN_Trial& s);

}  // namespace brennot
