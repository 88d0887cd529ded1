// SPDX-License-Identifier: MIT
#include "features/common/theme/brand_gradient_box.h"

#include <algorithm>
#include <cmath>

#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/theme/component_css.h"

namespace tarvex {
namespace {

// The gradient starts with the primary colour: text on it reads in readable_on_primary.
const ComponentCss brandGradientCss("brand-gradient-box", R"(
.tarvex-brand-gradient label { color: @readable_on_primary; }
)");

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour, double opacity = 1.0) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0 * opacity);
}

void addColourStop(const Cairo::RefPtr<Cairo::LinearGradient>& gradient, double offset, Argb colour) {
  gradient->add_color_stop_rgba(offset, redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                                alphaOf(colour) / 255.0);
}

// A circle given by its bounding box's left and top edges and its diameter.
void fillCircle(const Cairo::RefPtr<Cairo::Context>& cr, double left, double top, double diameter) {
  cr->begin_new_sub_path();
  cr->arc(left + diameter / 2, top + diameter / 2, diameter / 2, 0, 2 * M_PI);
  cr->fill();
}

}  // namespace

BrandGradientBox::BrandGradientBox(double borderRadius, std::optional<BrandGradient> gradient)
    : borderRadius_(borderRadius), gradient_(gradient) {
  set_visible_window(false);
  get_style_context()->add_class("tarvex-brand-gradient");
  set_redraw_on_allocate(true);
}

BrandGradient BrandGradientBox::gradient() const { return gradient_.value_or(brandGradient(installedBrightness())); }

bool BrandGradientBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const BrandGradient colours = gradient();

  cr->save();
  roundedRectanglePath(cr, 0, 0, width, height, borderRadius_);
  cr->clip();
  auto fill = Cairo::LinearGradient::create(0, 0, width, height);  // top-left to bottom-right
  addColourStop(fill, 0, colours.start);
  addColourStop(fill, 1, colours.end);
  cr->set_source(fill);
  cr->paint();
  // The decoration, cut by the corners: a large circle past the right edge
  // and a smaller one further in, both above the top edge.
  const Argb circle = readableOn(colours.start);
  setSource(cr, circle, 0.08);
  fillCircle(cr, width + 30 - 140, -40, 140);
  setSource(cr, circle, 0.06);
  fillCircle(cr, width - 120 - 90, -50, 90);
  cr->restore();

  return Gtk::EventBox::on_draw(cr);
}

}  // namespace tarvex
