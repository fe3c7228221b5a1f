#pragma once
// The elements the settings files carry and the engines own: per source the
// tracking events, zone sequences, combinations of one source's events and
// the LED and marker connections; program-wide the global combinations and
// the input events. The file readers decode them into plain records;
// ApplyElementsToEngines hands them to the engines and the program's event
// lists after a load (with the analysis events and elements of every
// sequence), and CaptureElementsFromEngines takes the lists back into the
// records before a file is written, so the engines' lists are what is saved.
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

/// Replaces the program's global combinations and input events by the
/// records' (their operands linked to the sources' events, their output
/// lines claimed while the trigger box is open). Call without an engine lock.
void ApplyProgramElements(const SettingsContext& context);
void CaptureProgramElements(const SettingsContext& context);

/// Everything above, for every source in use and the program.
void ApplyElementsToEngines(const SettingsContext& context);
void CaptureElementsFromEngines(const SettingsContext& context);

/// The two ends of loading a text or binary settings file: before, the
/// records' elements are cleared and every source in use loses its analysis
/// events and arena (a photometry source gets a new, empty one); after, the
/// elements go to the engines and every arena is rebuilt. Call without an
/// engine lock.
void PrepareSourcesForLoad(const SettingsContext& context);
void FinishSourcesAfterLoad(const SettingsContext& context);

/// What a zone made by a settings file brings along: the source's analysis
/// event of zone `zone` (target zone, averaged centre of gravity) and, when
/// every lower source holds that zone too and the records' analysis
/// elements have none for it, its analysis element. Call without an engine
/// lock. (The sequences' analysis events come with ApplyElementsToEngines.)
void AddZoneAnalysis(const SettingsContext& context, int source, int zone);
/// The analysis element of sequence `sequence` of the source's records,
/// when every lower source is in use and holds that sequence too.
void AddSequenceAnalysisElement(const SettingsContext& context, int source, int sequence);

}  // namespace brennot::settings
