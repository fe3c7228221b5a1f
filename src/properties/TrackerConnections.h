#pragma once
// The LED and marker connections of a source as the tracker window edits
// them: the name a new connection gets, the checks of typed names and ends,
// and the removal of a connection with the repair of the events that name
// connections by their position. No Qt, no grid.

#include <string>
#include <vector>

namespace brennot {
class ChannelEngine;
class CMrkConnect;
}  // namespace brennot

namespace brennot::properties {

/// "Connection s.n" with the first n from 1 that no connection of the list
/// is named with, so that a removal never leads to a repeated name.
std::string NewConnectionName(const CMrkConnect& list, int source);

/// The refusal of a typed connection name (blank, or another connection of
/// the same list has it); empty when it is accepted.
std::string ConnectionNameRefusal(const CMrkConnect& list, int position, const std::string& name);
/// The refusal of end `end` (1 or 2) of connection `position` set to
/// `object` (-1 none): both ends may not name the same object.
std::string ConnectionEndRefusal(const CMrkConnect& list, int position, int end, int object);

/// Appends a connection named by NewConnectionName; false (nothing added)
/// when the list already holds the most connections. Takes the engine lock.
bool AddConnection(ChannelEngine& engine, bool leds, int source);

/// Removes connection `position` of the LED or marker list. Every tracking
/// event's reference to it becomes -1 (a connection-angle event is reset,
/// its output released) and references to later connections move down one.
/// Returns the events reset; none when there is no such connection. Takes
/// the engine lock.
std::vector<int> RemoveConnection(ChannelEngine& engine, bool leds, int position);

}  // namespace brennot::properties
