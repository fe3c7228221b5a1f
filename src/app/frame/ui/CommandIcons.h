#pragma once
// The pictures of the main frame's and the Experiments pane's commands, drawn as vector shapes at each
// size a toolbar or menu asks for (no image files, no image plugin).
//
// Threading: user-interface thread.

#include <QIcon>

#include "app/frame/CommandBars.h"

namespace brennot::frame {

/// The icon of `look`; a null icon for IconGlyph::kNone.
QIcon CommandIcon(const IconLook& look);

}  // namespace brennot::frame
