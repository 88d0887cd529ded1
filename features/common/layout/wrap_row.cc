// SPDX-License-Identifier: MIT
#include "features/common/layout/wrap_row.h"

#include "features/common/drawing/children_clip.h"

#include <algorithm>

namespace tarvex {

// Lays visible children out from left to right and starts a new line when the next one does not
// fit. place() does this for both the height request and the allocation, so the two agree at the
// same width.
WrapRow::WrapRow(int spacing) : Glib::ObjectBase("TarvexWrapRow"), spacing_(spacing) { set_has_window(false); }

WrapRow::~WrapRow() {
  // Unparent what is left before the C++ side goes.
  while (!children_.empty()) remove(*children_.front());
}

void WrapRow::on_add(Gtk::Widget* child) {
  children_.push_back(child);
  child->set_parent(*this);
  queue_resize();
}

void WrapRow::on_remove(Gtk::Widget* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Read before unparent(), which may release the last reference to the child.
  const bool visible = child->get_visible();
  children_.erase(it);
  child->unparent();
  if (visible) queue_resize();
}

void WrapRow::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // A copy: the callback may remove the child it is given.
  const std::vector<Gtk::Widget*> children = children_;
  for (Gtk::Widget* child : children) callback(child->gobj(), data);
}

GType WrapRow::child_type_vfunc() const { return Gtk::Widget::get_type(); }

void WrapRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = 0;
  bool first = true;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int childMin = 0;
    int childNat = 0;
    child->get_preferred_width(childMin, childNat);
    // The minimum is the widest child's, as each can have a line to itself; the natural width puts
    // all on one line, so 50 and 70 with spacing 8 give 128.
    minimum = std::max(minimum, childMin);
    natural += childNat + (first ? 0 : spacing_);
    first = false;
  }
}

std::vector<WrapRow::Placed> WrapRow::place(int width, int& height) const {
  std::vector<Placed> placed;
  int x = 0;
  int y = 0;
  int lineHeight = 0;
  std::size_t lineStart = 0;
  auto closeLine = [&] {
    // A child's y waits until its line's height is known: 20 high in a line of 30 that starts at
    // 40, it goes to 45.
    for (std::size_t i = lineStart; i < placed.size(); ++i) placed[i].y = y + (lineHeight - placed[i].height) / 2;
  };
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int childMin = 0;
    int childNat = 0;
    child->get_preferred_width(childMin, childNat);
    // The natural width is cut to the row's but not below the child's minimum, so a child may
    // overhang a very narrow row.
    const int w = std::max(childMin, std::min(childNat, width));
    // With width 200 and spacing 8, a child of 120 leaves x at 128, and one of 80 wraps because
    // 208 > 200. Testing x > 0 keeps an overwide first child from leaving an empty line above it.
    if (x > 0 && x + w > width) {
      closeLine();
      y += lineHeight + spacing_;
      x = 0;
      lineHeight = 0;
      lineStart = placed.size();
    }
    int hMin = 0;
    int hNat = 0;
    child->get_preferred_height_for_width(w, hMin, hNat);
    placed.push_back({child, x, y, w, hNat});
    lineHeight = std::max(lineHeight, hNat);
    x += w + spacing_;
  }
  // The loop closes a line only when another follows, so the last is closed here.
  closeLine();
  height = placed.empty() ? 0 : y + lineHeight;
  return placed;
}

void WrapRow::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  int height = 0;
  place(width, height);
  minimum = natural = height;
}

void WrapRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int height = 0;
  for (const Placed& p : place(allocation.get_width(), height)) {
    Gtk::Allocation child(allocation.get_x() + p.x, allocation.get_y() + p.y, p.width, p.height);
    p.child->size_allocate(child);
  }
  clipAroundChildren(*this, allocation);
}

}  // namespace tarvex
