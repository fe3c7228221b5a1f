#pragma once
// Numbered log messages of the experiment store.

#include "engine/log/ZorvLog.h"

namespace brennot::storelog {

inline constexpr const char* kUnsafeName = "C401";      // a name refused as a path component
inline constexpr const char* kDamagedFile = "C402";     // a store file that cannot be read
inline constexpr const char* kCountRecovered = "C403";  // a data file's record count taken from its size
inline constexpr const char* kSaveFailed = "C404";      // a store file that could not be saved
inline constexpr const char* kSourceRange = "C405";     // a session naming a source that does not exist
inline constexpr const char* kOutsideRoot = "C406";     // an experiment folder linking outside the database

}  // namespace brennot::storelog
