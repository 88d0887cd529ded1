// SPDX-License-Identifier: MIT
#pragma once
// Whether the texts of a window can be read: each label's colour against the
// pixels drawn around it, beside the least contrast the theme gives its own
// texts on its own surfaces.
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "presentation/theme/argb_colour.h"

namespace tarvex::widgettest {

class WindowPicture;

/// The WCAG contrast ratio of two opaque colours, 1 (none) to 21.
double contrastRatio(Argb a, Argb b);

/// The least contrast of the theme's own texts: its muted and inactive texts
/// and its coloured ones on the surfaces they are drawn on, in both
/// brightnesses.
double themeTextContrast();

struct UnreadableText {
  std::string text;
  std::string name;  // the label's widget name
  double contrast = 0;
};

/// The labels shown in `window` (sensitive, not clipped away) whose text
/// colour has less than `least` contrast with the colour drawn around the text
/// in `picture`.
std::vector<UnreadableText> textsBelowContrast(Gtk::Window& window, const WindowPicture& picture, double least);

}  // namespace tarvex::widgettest
