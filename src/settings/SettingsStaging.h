#pragma once
// A settings load runs in two steps: every section or record of the input is
// parsed first, and only an input that parsed whole is applied. The parse
// step works on the live sources, which it only reads (the readers run
// check-only), and on a scratch copy of the program's records, so whatever
// a parser decodes into the records lands in the copy. A refused input
// therefore changes nothing: neither an engine nor a record.
//
// Rules for the parsers this relies on: a parser reads exactly its section's
// values whether it applies them or not, finds damage the same way in both
// steps, and changes engines and program-wide settings only when applying.
//
// Threading: user-interface thread, like the loaders.

#include "settings/SettingsContext.h"

namespace brennot::settings {

class SettingsParseStage {
public:
    explicit SettingsParseStage(const SettingsContext& live) : records_(live.records), context_{live.sources, records_}
    {
    }
    SettingsParseStage(const SettingsParseStage&) = delete;
    SettingsParseStage& operator=(const SettingsParseStage&) = delete;

    /// The live sources with the scratch records.
    const SettingsContext& Context() const { return context_; }

private:
    ProgramRecords records_;
    SettingsContext context_;
};

}  // namespace brennot::settings
