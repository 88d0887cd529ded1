// SPDX-License-Identifier: MIT
#include "features/common/color/colour_swatches.h"

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_drawing.h"
#include "presentation/color/colour_picker_rules.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Paints the round buttons with Cairo and turns a press and release of the primary button into a
// callback. The shared base class takes care of size, input and the enlarged clip, while the two
// derived classes only paint. The selected state changes the drawing alone, so setting it just
// queues a redraw.
constexpr int kSwatchSide = 32;
constexpr double kSwatchRing = 3;
// The glow: blur 8 and spread 1 beyond the circle.
constexpr int kSwatchGlowReach = 9;

}  // namespace

RoundColourButton::RoundColourButton(std::function<void()> onTap) : onTap_(std::move(onTap)) {
  // Without a visible window the box paints on its parent's, so the glow is not cut at the edge of
  // a window of its own.
  set_visible_window(false);
  set_size_request(kSwatchSide, kSwatchSide);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
}

bool RoundColourButton::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  pressed_ = true;
  return true;
}

bool RoundColourButton::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressed_) return false;
  pressed_ = false;
  // The release still arrives here after the pointer has left, so the position decides: letting go
  // at x = 40 on a 32-pixel button cancels the tap.
  const bool inside = event->x >= 0 && event->y >= 0 && event->x <= get_allocated_width() && event->y <= get_allocated_height();
  if (inside && onTap_) onTap_();
  return true;
}

void RoundColourButton::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::EventBox::on_size_allocate(allocation);
  // GTK wants a widget that draws outside its allocation to announce the larger clip while being
  // allocated. A 32 by 32 button at (10, 10) gets a 50 by 50 clip at (1, 1).
  Gtk::Allocation clip(allocation.get_x() - kSwatchGlowReach, allocation.get_y() - kSwatchGlowReach,
                       allocation.get_width() + 2 * kSwatchGlowReach, allocation.get_height() + 2 * kSwatchGlowReach);
  set_clip(clip);
}

ColourSwatch::ColourSwatch(Argb colour, bool selected, std::function<void()> onTap)
    : RoundColourButton(std::move(onTap)), colour_(colour), selected_(selected) {}

void ColourSwatch::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  queue_draw();
}

bool ColourSwatch::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double cx = get_allocated_width() / 2.0;
  const double cy = get_allocated_height() / 2.0;
  const double radius = kSwatchSide / 2.0;
  if (selected_) {
    // The glow fades from the circle's edge at 16 to nothing at 25. The stops set the opacity
    // themselves; only red, green and blue are taken from glowColour.
    auto glow = Cairo::RadialGradient::create(cx, cy, radius, cx, cy, radius + kSwatchGlowReach);
    const Argb glowColour = withOpacity(colour_, 0.4);
    glow->add_color_stop_rgba(0, redOf(glowColour) / 255.0, greenOf(glowColour) / 255.0, blueOf(glowColour) / 255.0, 0.4);
    glow->add_color_stop_rgba(1, redOf(glowColour) / 255.0, greenOf(glowColour) / 255.0, blueOf(glowColour) / 255.0, 0);
    cr->set_source(glow);
    cr->arc(cx, cy, radius + kSwatchGlowReach, 0, 2 * M_PI);
    cr->fill();
  }
  setSourceArgb(cr, colour_);
  cr->arc(cx, cy, radius, 0, 2 * M_PI);
  cr->fill();
  if (selected_) {
    setSourceArgb(cr, themeArgb(get_style_context(), "on_surface"));
    cr->set_line_width(kSwatchRing);
    // A stroke straddles its path, so the 3-pixel line at radius 14.5 covers 13 to 16 and stays
    // within the circle.
    cr->arc(cx, cy, radius - kSwatchRing / 2, 0, 2 * M_PI);
    cr->stroke();
    drawGlyphAt(cr, IconCodes::check, 16, cx, cy, kColourPickerWhite);
  }
  return true;
}

CustomColourButton::CustomColourButton(std::function<void()> onTap) : RoundColourButton(std::move(onTap)) {
  set_tooltip_text(std::string(currentL10n()->commonCustomColor()));
}

bool CustomColourButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double cx = get_allocated_width() / 2.0;
  const double cy = get_allocated_height() / 2.0;
  const double radius = kSwatchSide / 2.0;
  const double inner = radius - kSwatchRing;
  // The wheel as thin wedges, red at the top, going clockwise.
  constexpr int kWedges = 120;
  for (int i = 0; i < kWedges; ++i) {
    // Cairo counts angles from the right, clockwise on screen; the quarter turn taken off moves
    // the start to the top. Wedge 40 has hue 120 and starts at 120 - 90 = 30 degrees.
    const double from = 2 * M_PI * i / kWedges - M_PI / 2;
    // Each wedge spans 4.5 degrees where the step is 3, so the next one overlaps it and no
    // antialiased seam shows between them.
    const double to = 2 * M_PI * (i + 1.5) / kWedges - M_PI / 2;
    setSourceArgb(cr, argbFromHsv({360.0 * i / kWedges, 1, 1, 255}));
    cr->move_to(cx, cy);
    cr->arc(cx, cy, inner, from, to);
    cr->close_path();
    cr->fill();
  }
  setSourceArgb(cr, themeArgb(get_style_context(), "on_surface"));
  cr->set_line_width(kSwatchRing);
  cr->arc(cx, cy, radius - kSwatchRing / 2, 0, 2 * M_PI);
  cr->stroke();
  drawGlyphAt(cr, IconCodes::palette, 14, cx, cy, withOpacity(kColourPickerWhite, 0.9));
  return true;
}

}  // namespace tarvex
