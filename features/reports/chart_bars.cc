// SPDX-License-Identifier: MIT
#include "features/reports/chart_bars.h"

#include <gtkmm/label.h>

#include <algorithm>

#include "features/common/color/colour_drawing.h"
#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/theme/component_css.h"
#include "presentation/reports/bar_chart_data.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Draws the bars of ranked report charts and lays out the rows that hold them. A row takes its
// label and value widths from chartBarSlots(), gives the bar what is left, and returns its height
// from place() along with a placement for each child. The shorter constructor makes a plain text
// value and delegates to the longer one, so both end up with the same children.
constexpr int kBarRowGap = 10;

const ComponentCss chartBarsCss("chart_bars", R"(
.chart-bar-label { font-size: 12px; font-weight: 600; color: @on_surface; }
.chart-bar-value { font-size: 12px; font-weight: 600; color: @on_surface; }
)");

}  // namespace

// The fraction is clamped, so a share of 1.3 draws as a full bar and a negative one as an empty
// track.
ChartHorizontalBar::ChartHorizontalBar(double fraction, Argb colour, std::optional<Argb> background)
    : fraction_(std::clamp(fraction, 0.0, 1.0)),
      colour_(colour),
      background_(background.value_or(withOpacity(colour, 0.1))) {
  set_name("chart-horizontal-bar");
  set_size_request(-1, 8);
  set_valign(Gtk::ALIGN_CENTER);
}

bool ChartHorizontalBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  roundedRectanglePath(cr, 0, 0, width, height, 4);
  setSourceArgb(cr, background_);
  cr->fill();
  if (fraction_ > 0) {
    cr->save();
    roundedRectanglePath(cr, 0, 0, width, height, 4);
    cr->clip();
    // The fill is at least as wide as it is high, so a small share still shows as a round dot: at
    // 200 wide and 8 high, a fraction of 0.01 gives 8 rather than 2. The clip keeps it inside the
    // track's rounded ends.
    roundedRectanglePath(cr, 0, 0, std::max(height, width * fraction_), height, 4);
    setSourceArgb(cr, colour_);
    cr->fill();
    cr->restore();
  }
  return true;
}

ChartBarRow::ChartBarRow(const std::string& label, double fraction, Argb colour, Gtk::Widget& value,
                         Gtk::Widget* trailing) {
  set_name("chart-bar-row");
  auto* name = Gtk::make_managed<Gtk::Label>(label);
  name->get_style_context()->add_class("chart-bar-label");
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  // The label may be cut short by the ellipsis, so the tooltip carries its full text.
  name->set_tooltip_text(label);
  label_ = name;
  bar_ = Gtk::make_managed<ChartHorizontalBar>(fraction, colour);
  value_ = &value;
  trailing_ = trailing;
  append(*label_);
  append(*bar_);
  append(*value_);
  if (trailing_) append(*trailing_);
}

ChartBarRow::ChartBarRow(const std::string& label, double fraction, const std::string& value)
    : ChartBarRow(label, fraction, themeColour("primary", installedBrightness()),
                  *[&value] {
                    auto* text = Gtk::make_managed<Gtk::Label>(value);
                    text->get_style_context()->add_class("chart-bar-value");
                    text->set_xalign(1);
                    return text;
                  }(),
                  nullptr) {}

int ChartBarRow::place(int width, std::vector<Placement>& placements) const {
  const ChartBarSlots slots = chartBarSlots(width);
  const int trailing = trailing_ ? kChartBarTrailingSlot : 0;
  // For slots of 120 and 80 in a width of 400 without trailing text, the bar gets 400 - 120 - 80 -
  // 20 = 180. The lower bound of 1 keeps the width positive when the slots use up the row.
  const int barWidth = std::max(1, width - slots.label - slots.value - trailing - 2 * kBarRowGap);
  struct Slot {
    Gtk::Widget* child;
    int x;
    int width;
  };
  std::vector<Slot> row{{label_, 0, slots.label},
                        {bar_, slots.label + kBarRowGap, barWidth},
                        {value_, slots.label + 2 * kBarRowGap + barWidth, slots.value}};
  if (trailing_) row.push_back({trailing_, width - trailing, trailing});
  int height = 0;
  // Heights are measured at the slot widths first, because the tallest child sets the row height
  // that the second loop centres the others in.
  for (const Slot& slot : row) height = std::max(height, heightFor(*slot.child, slot.width));
  for (const Slot& slot : row) {
    const int h = std::min(height, heightFor(*slot.child, slot.width));
    placements.push_back({slot.child, slot.x, (height - h) / 2, slot.width, h});
  }
  return height;
}

}  // namespace tarvex
