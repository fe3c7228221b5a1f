#pragma once

// The ways the converter tests run a colour kernel's check against swscale,
// and the program log lines that report a difference.

#include <string>

#include "engine/log/ZorvLog.h"

namespace brennot::video::testing {

struct KernelCheckCase {
    bool spoilColour, spoilGrey;
    const char* name;
    bool Spoilt() const { return spoilColour || spoilGrey; }
};

inline constexpr KernelCheckCase kKernelCheckCases[] = {
    {false, false, "check as it is"}, {true, false, "colour picture spoilt"}, {false, true, "grey picture spoilt"}};

/// How many program log lines after record `from` hold `text`.
inline int LogLinesWith(const std::string& text, int from)
{
    auto* log = zorvui::ZorvLog::Instance();
    int n = 0;
    for (int i = from + 1; i <= log->Newest(); ++i) n += log->GetRecordMessage(i).find(text) != std::string::npos;
    return n;
}

}  // namespace brennot::video::testing
