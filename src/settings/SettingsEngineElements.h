#pragma once
// The per-source elements the settings files carry and the engine owns:
// tracking events, zone sequences, combinations of one source's events and
// the LED and marker connections. The file readers decode them into plain
// records; ApplyElementsToEngines hands them to the engines after a load,
// and CaptureElementsFromEngines takes the engines' lists back into the
// records before a file is written, so the engine's lists are what is saved.
//
// Threading: user-interface thread; each engine's lock is taken in turn
// (call without holding one).

#include "settings/SettingsContext.h"

namespace brennot::settings {

/// Replaces the engine's events, sequences, combinations and connections by
/// the records' (the caller holds the engine lock).
void ApplySourceElements(const SourceRecords& records, ChannelEngine& engine);
/// Rebuilds the records' lists from the engine (the caller holds the engine lock).
void CaptureSourceElements(ChannelEngine& engine, SourceRecords& records);

void ApplyElementsToEngines(const SettingsContext& context);
void CaptureElementsFromEngines(const SettingsContext& context);

}  // namespace brennot::settings
