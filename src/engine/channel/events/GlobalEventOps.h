#pragma once
// Operations on the program-wide events and on the output lines of every
// source: the global combinations' outputs, the all-outputs reset, the
// checks of names and output lines that the event panes make.
//
// Threading: each takes the program events lock and, where it reads other
// sources, the engine registry and each registered engine's lock in turn.
// Call them without holding an engine lock: the registry comes before every
// engine lock (the lock-order checker reports the other order).

#include <string>
#include <vector>

#include "engine/channel/EngineContext.h"

namespace brennot {

/// Every output off; then every line 0-11 owned by a tracking event, a
/// source combination or a global combination is programmed again with its
/// owner's pulse duration.
void ResetAllOutputs(EngineContext& context);
/// The same re-programming for one line.
void ReprogramOutputLine(EngineContext& context, int line);

/// Removes global combination n: the other combinations' operands that name
/// it are unset, later ones renumbered; its line is released and reset.
void RemoveGlobalComboEvent(EngineContext& context, int n);
void RemoveAllGlobalComboEvents(EngineContext& context);
/// Moves global combination n to output line `line` (-1 none); a line
/// outside -1..11 is refused (false).
bool SetGlobalComboOutput(EngineContext& context, int n, int line);
void SetGlobalComboPulseDuration(EngineContext& context, int n, double seconds);
void SetGlobalComboSignalType(EngineContext& context, int n, int type);
/// With `rearm` set and a line: the line is reset, the run state cleared
/// and the line given the event's pulse duration again.
void RearmGlobalComboOutput(EngineContext& context, int n, bool rearm);
/// After a design is loaded: every operand of the given engines' combinations
/// and of the global combinations that leads back to its own combination is
/// unset (link and stored reference), so that no evaluation meets a cycle.
/// Takes each engine's lock (in the order given), then the program events
/// lock. Returns the short names of the combinations that lost an operand.
std::vector<std::string> BreakCombinationCycles(EngineContext& context, const std::vector<ChannelEngine*>& engines);
/// With `outputsToo` first ResetAllOutputs; then every global combination's run state.
void ResetGlobalComboEvents(EngineContext& context, bool outputsToo);
/// Every source's tracking events and combinations and the global
/// combinations back to their start state; with `outputsToo` every output
/// line is stopped and programmed again, once.
void ResetAllEvents(EngineContext& context, bool outputsToo);

/// Whether no other tracking event, source combination or global
/// combination than the one edited (kind 0, 3 or 1, its source and index)
/// has this name. Other kinds are always unique.
bool IsEventNameUnique(EngineContext& context, int source, int index, const std::string& name, int kind);
/// Whether another object (tracking events of every source, then the
/// sources' combinations, then the global combinations) already uses the
/// line; then `message` holds the warning for the user.
bool IsOutputLineInUse(EngineContext& context, int line, int index, int kind, int source, std::string* message);

}  // namespace brennot
