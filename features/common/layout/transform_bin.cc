// SPDX-License-Identifier: MIT
#include "features/common/layout/transform_bin.h"

#include <algorithm>

namespace tarvex {

// Draws its child through a cairo transform: setLook and setOrigin store values and queue a
// redraw, and on_draw applies them.
TransformBin::TransformBin() : Glib::ObjectBase("TarvexTransformBin") {}

void TransformBin::setLook(double scale, double offsetY, double opacity) {
  if (scale == scale_ && offsetY == offsetY_ && opacity == opacity_) return;
  scale_ = scale;
  offsetY_ = offsetY;
  opacity_ = opacity;
  queue_draw();
}

void TransformBin::setOrigin(double fractionX, double fractionY) {
  originX_ = fractionX;
  originY_ = fractionY;
  queue_draw();
}

bool TransformBin::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Widget* child = get_child();
  if (child == nullptr) return false;
  if (scale_ == 1 && offsetY_ == 0 && opacity_ >= 1) {
    propagate_draw(*child, cr);
    return false;
  }
  if (scale_ <= 0 || opacity_ <= 0) return false;  // nothing to see yet
  cr->save();
  const double cx = get_allocated_width() * originX_;
  const double cy = get_allocated_height() * originY_;
  // Points pass through these steps last to first, so offsetY_ is not scaled. With cx 100 and
  // scale 0.5, x = 0 lands at 50.
  cr->translate(cx, cy + offsetY_);
  cr->scale(scale_, scale_);
  cr->translate(-cx, -cy);
  if (opacity_ < 1) {
    // Grouping fades the child as one picture, so its overlapping parts do not show through each
    // other.
    cr->push_group();
    propagate_draw(*child, cr);
    cr->pop_group_to_source();
    cr->paint_with_alpha(std::max(0.0, opacity_));
  } else {
    propagate_draw(*child, cr);
  }
  cr->restore();
  return false;
}

}  // namespace tarvex
