#pragma once
// Where the things a user clicks are on the screen, for a tool that drives
// the running program from outside as a user does (scripts/walk): docked
// panes are no windows of their own to the display server, and menu items
// and the buttons a property grid paints are no widgets at all, so neither
// window names nor the accessibility tree place them all. With
// BRENNOT_SCREEN_MAP=FILE in its environment the program writes FILE once its
// main window is shown (from then on it takes the signal) and anew at each
// SIGUSR1: one line per visible thing,
//
//   KIND <tab> NAME <tab> X <tab> Y <tab> WIDTH <tab> HEIGHT <tab> enabled|disabled
//
// in screen coordinates. Kinds: "item" (an entry of an open menu or list
// popup), "window" (a top-level window by its title; "modal" for the one
// that holds the input, whose things follow it), "menu" (a menu bar
// caption), "pane" (a docked pane by its title), "tab", "tool" (a tool bar
// button by its command's caption), "combo" (by the text it shows),
// "button", "row" ("PANE > CAPTION", a property grid's row) and "rowbutton"
// ("PANE > CAPTION > TEXT", a button painted in a row). Open popups come
// first, then the modal window, then the others. Captions are as shown,
// without their mnemonic marks.

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace brennot::frame {

struct ScreenMapEntry {
    std::string kind;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool enabled = true;
};

/// A caption as the user reads it: "&File" -> "File", "Save\tCtrl+S" ->
/// "Save", "A && B" -> "A & B".
std::string ShownCaption(const QString& caption);
/// The visible things of every top-level window, in the order above.
std::vector<ScreenMapEntry> CollectScreenMap();
/// One line per entry, as above.
std::string ScreenMapText(const std::vector<ScreenMapEntry>& entries);
/// Writes the map to `file` now and at each SIGUSR1 from now on (replaced
/// whole, never seen half written); the watch lives as long as `owner`.
void InstallScreenMap(QWidget& owner, const std::filesystem::path& file);

}  // namespace brennot::frame
