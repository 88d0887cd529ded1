// SPDX-License-Identifier: MIT
#pragma once

namespace Gtk {
class Container;
class Widget;
}

namespace tarvex {

/// Empties `container` before a re-render. A child made with make_managed is
/// removed and then deleted: in gtkmm 3 removing a managed child only drops
/// the container's reference, and the C++ widget with its GObject stays alive
/// for good. A child the container does not own (a member, a widget held by a
/// unique_ptr) is only removed, so its owner can put it back.
///
/// Pointers into the deleted children dangle afterwards: reset them first.
void clearChildren(Gtk::Container& container);

/// Takes one child out of `container` the same way: deleted when managed,
/// only removed otherwise.
void discardChild(Gtk::Container& container, Gtk::Widget& child);

/// Frees `widget`, which has just left its parent, once the current event is
/// over (its handler may be one of the widget's own): a layer, a menu, a
/// dialog closing. Only a managed widget still without a parent by then is
/// deleted; any other is left to its owner.
void freeAfterCurrentEvent(Gtk::Widget& widget);

}  // namespace tarvex
