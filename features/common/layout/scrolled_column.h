// SPDX-License-Identifier: MIT
#pragma once
// A page's body that scrolls up and down, never sideways.

namespace Gtk {
class Box;
}

namespace tarvex {

/// A vertical box of `spacing` with `border` all round, in a scrolled window
/// packed to fill `parent`. Returns the box.
Gtk::Box* packScrolledColumn(Gtk::Box& parent, int spacing, int border);

}  // namespace tarvex
