// SPDX-License-Identifier: MIT
#include "features/common/layout/width_layout.h"

#include <algorithm>

#include "features/common/drawing/children_clip.h"

namespace tarvex {

// Measures and places children through one routine, the subclass's place(): a height request uses
// the height it returns, and on_size_allocate uses the placements. items_ keeps the children in
// the order they were added, and on_add and on_remove keep it in step with their parent links.
WidthLayout::WidthLayout() {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

// Each remove() reaches on_remove, which erases the item, so the loop ends.
WidthLayout::~WidthLayout() {
  // Unparent what is left before the C++ side goes.
  while (!items_.empty()) remove(*items_.front());
}

void WidthLayout::append(Gtk::Widget& child) {
  Gtk::manage(&child);
  add(child);
}

int WidthLayout::heightFor(Gtk::Widget& child, int width) {
  if (!child.get_visible()) return 0;
  int minimum = 0;
  int natural = 0;
  child.get_preferred_height_for_width(std::max(1, width), minimum, natural);
  return natural;
}

int WidthLayout::naturalWidth(Gtk::Widget& child) {
  if (!child.get_visible()) return 0;
  int minimum = 0;
  int natural = 0;
  child.get_preferred_width(minimum, natural);
  return natural;
}

void WidthLayout::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = minimumWidth();
}

void WidthLayout::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  std::vector<Placement> placements;
  // A width below the minimum is measured at the minimum: with minimumWidth() 200, a request at
  // 120 gets the height for 200.
  minimum = natural = place(std::max(width, minimumWidth()), placements);
}

void WidthLayout::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  std::vector<Placement> placements;
  place(allocation.get_width(), placements);
  for (const Placement& p : placements) {
    if (!p.child->get_visible()) continue;
    // Placements count from the container's corner, but a container without its own window
    // allocates in its parent window's coordinates, hence the added x and y.
    Gtk::Allocation child(allocation.get_x() + p.x, allocation.get_y() + p.y, std::max(1, p.width),
                          std::max(1, p.height));
    p.child->size_allocate(child);
  }
  clipAroundChildren(*this, allocation);
}

void WidthLayout::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  const std::vector<Gtk::Widget*> items = items_;  // the callback may remove one
  for (Gtk::Widget* item : items) callback(item->gobj(), data);
}

void WidthLayout::on_add(Gtk::Widget* child) {
  items_.push_back(child);
  child->set_parent(*this);
  if (get_visible()) queue_resize();
}

void WidthLayout::on_remove(Gtk::Widget* child) {
  auto found = std::find(items_.begin(), items_.end(), child);
  if (found == items_.end()) return;
  items_.erase(found);
  // Read before unparent(), which may release the last reference to the child.
  const bool wasVisible = child->get_visible();
  child->unparent();
  if (wasVisible && get_visible()) queue_resize();
}

GType WidthLayout::child_type_vfunc() const { return Gtk::Widget::get_type(); }

}  // namespace tarvex
