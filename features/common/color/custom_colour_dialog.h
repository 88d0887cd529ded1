// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "core/async/task.h"
#include "presentation/theme/argb_colour.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// The small dialog in which any colour is chosen with a hue slider and a
/// saturation/value square, starting from `start` (whose alpha it keeps).
/// Gives the chosen ARGB value, or none when cancelled or dismissed.
///
/// Widget names: "colour-hue-bar", "colour-sv-square", "colour-preview",
/// "colour-preview-hex", "colour-dialog-cancel", "colour-dialog-select".
Task<std::optional<Argb>> showCustomColourDialog(Gtk::Widget& context, Argb start);

}  // namespace tarvex
