// SPDX-License-Identifier: MIT
#include "features/common/drawing/children_clip.h"

#include <gtkmm/container.h>

namespace tarvex {

// Widens the allocation by each visible child's clip and adds extraBelow last, under the lowest
// edge: bottoms at 100 and 120 with 10 extra end at 130.
void clipAroundChildren(Gtk::Container& container, const Gtk::Allocation& allocation, int extraBelow) {
  Gdk::Rectangle clip(allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height());
  container.forall([&clip](Gtk::Widget& child) {
    if (child.get_visible()) clip.join(child.get_clip());
  });
  if (extraBelow > 0) clip.set_height(clip.get_height() + extraBelow);
  container.set_clip(clip);
}

}  // namespace tarvex
