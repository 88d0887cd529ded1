// SPDX-License-Identifier: MIT
#include "features/common/layout/self_rendering_box.h"

#include <utility>

namespace tarvex {

// Connects a box's allocations to its rebuilding: the constructor lends render_ to wide_, and each
// allocated width goes to wide_, which queues render_ when the layout flips.
SelfRenderingBox::SelfRenderingBox(Gtk::Orientation orientation, int spacing, std::function<bool(int width)> wideAt,
                                   std::optional<bool> initially)
    : Gtk::Box(orientation, spacing), wide_(std::move(wideAt), render_, initially) {}

void SelfRenderingBox::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  wide_.allocated(allocation.get_width());
}

}  // namespace tarvex
