#pragma once
// What the main frame keeps of the recording system's link: the final name
// it sent for the recording's files and which sources wait to be renamed.

#include <array>
#include <cstdint>
#include <string>

namespace brennot::frame {

struct RemoteLinkState {
    /// A final name from the recording system waits, per source (set for
    /// every source when a name arrives; cleared after the renaming).
    std::array<bool, 8> renamePending{};
    /// The last plain file name the recording system sent.
    std::string serverFileName;
    std::uint64_t timeZero = 0;
};

}  // namespace brennot::frame
