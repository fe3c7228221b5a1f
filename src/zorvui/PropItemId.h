#pragma once
// Packing of the 32-bit identifiers of property-grid items and grid cells,
// in four layouts (bit 0 the least significant):
//   group, code, index:    group 28-31, code 20-27, index 0-19
//   group, row, column:    group 28-31, row 12-27, column 0-11
//   index, code:           index 16-31, code 0-15
//   scene:                 kind 24-31, index 14-23, sub-index 4-13, field 0-3
// Packers cut every field to its width. Pure functions.

#include <cstdint>

namespace brennot::zorvui {

using PropItemId = std::uint32_t;

constexpr PropItemId GroupCodeIndex(std::uint32_t group, std::uint32_t code, std::uint32_t index)
{
    return (group & 0xFu) << 28 | (code & 0xFFu) << 20 | (index & 0xFFFFFu);
}
constexpr void PackGroupCodeIndex(PropItemId& out, std::uint32_t group, std::uint32_t code, std::uint32_t index)
{
    out = GroupCodeIndex(group, code, index);
}
constexpr PropItemId GroupRowColumn(std::uint32_t group, std::uint32_t row, std::uint32_t column)
{
    return (group & 0xFu) << 28 | (row & 0xFFFFu) << 12 | (column & 0xFFFu);
}
constexpr void PackGroupRowColumn(PropItemId& out, std::uint32_t group, std::uint32_t row, std::uint32_t column)
{
    out = GroupRowColumn(group, row, column);
}
constexpr PropItemId IndexCode(std::uint32_t index, std::uint32_t code)
{
    return (index & 0xFFFFu) << 16 | (code & 0xFFFFu);
}
constexpr void PackIndexCode(PropItemId& out, std::uint32_t index, std::uint32_t code) { out = IndexCode(index, code); }
constexpr PropItemId SceneItemId(std::uint32_t kind, std::uint32_t index, std::uint32_t sub, std::uint32_t field)
{
    return (kind & 0xFFu) << 24 | (index & 0x3FFu) << 14 | (sub & 0x3FFu) << 4 | (field & 0xFu);
}
constexpr void PackSceneItemId(PropItemId& out, std::uint32_t kind, std::uint32_t index, std::uint32_t sub,
                               std::uint32_t field)
{
    out = SceneItemId(kind, index, sub, field);
}

constexpr std::uint32_t ItemIdGroup(PropItemId id) { return id >> 28; }
constexpr std::uint32_t ItemIdCode(PropItemId id) { return (id >> 20) & 0xFFu; }
constexpr std::uint32_t ItemIdIndex(PropItemId id) { return id & 0xFFFFFu; }
constexpr std::uint32_t ItemIdRow(PropItemId id) { return (id >> 12) & 0xFFFFu; }
constexpr std::uint32_t ItemIdColumn(PropItemId id) { return id & 0xFFFu; }
constexpr std::uint32_t ItemIdHighWord(PropItemId id) { return id >> 16; }
constexpr std::uint32_t ItemIdLowWord(PropItemId id) { return id & 0xFFFFu; }
constexpr std::uint32_t SceneItemIdKind(PropItemId id) { return id >> 24; }
constexpr std::uint32_t SceneItemIdIndex(PropItemId id) { return (id >> 14) & 0x3FFu; }
constexpr std::uint32_t SceneItemIdSub(PropItemId id) { return (id >> 4) & 0x3FFu; }
constexpr std::uint32_t SceneItemIdField(PropItemId id) { return id & 0xFu; }

}  // namespace brennot::zorvui
