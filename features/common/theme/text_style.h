// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/type_scale.h"

namespace Gtk {
class Label;
}

namespace tarvex {

/// Sets a label in a style of the type scale: its CSS class (family, size,
/// weight, letter spacing) and its line height, which GTK 3's CSS cannot
/// carry. Markup set on the label afterwards replaces the line height.
void applyTextStyle(Gtk::Label& label, TextStyle style);

}  // namespace tarvex
