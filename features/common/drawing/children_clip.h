// SPDX-License-Identifier: MIT
#pragma once
// The clip of a container that places its children itself. GTK redraws and
// erases a widget within its clip; a container that only sets its
// allocation keeps a clip of that size, so what its children draw beyond it
// (a card's shadow, a card moved by an animation) is never repainted: the
// shadow stays on screen once the card is gone, and a window over it leaves
// a hole behind when it closes.
#include <gtkmm/widget.h>

namespace Gtk {
class Container;
}

namespace tarvex {

/// After the children are allocated: sets the container's clip to its
/// allocation joined with every visible child's clip, the whole grown by
/// `extraBelow` pixels downwards (what the container itself draws lower).
void clipAroundChildren(Gtk::Container& container, const Gtk::Allocation& allocation, int extraBelow = 0);

}  // namespace tarvex
