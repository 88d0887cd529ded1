// SPDX-License-Identifier: MIT
#include "features/common/layout/centred_column.h"

#include "features/common/drawing/children_clip.h"
#include "features/common/theme/component_css.h"

#include <algorithm>

namespace tarvex {
namespace {

// The page and the card that a centred column usually holds (the start-up
// and sign-in screens).
const ComponentCss centredCardCss("centred-card", R"(
.tarvex-card-page { background-color: @surface; }
.tarvex-centred-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 16px; padding: 32px; }
)", ThemeSheet::firstScreen);

}  // namespace

// The column draws nothing itself and needs no window, so allocating it comes down to storing the
// allocation and placing the child.
CentredColumn::CentredColumn(int maxWidth) : maxWidth_(maxWidth) { set_has_window(false); }

// The limit caps the natural width but never goes below the child's minimum: with a limit of 400,
// a child of 100 to 600 asks for 400, and one that needs 450 asks for 450.
void CentredColumn::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
    child->get_preferred_width(minimum, natural);
    natural = std::max(minimum, std::min(natural, maxWidth_));
  }
}

// The height is measured at the width the child will really get; measuring at the full offer would
// make wrapped text come out too short.
void CentredColumn::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible())
    child->get_preferred_height_for_width(childWidth(width), minimum, natural);
}

void CentredColumn::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  const int width = childWidth(allocation.get_width());
  // Half the spare width goes on the left: an offer of 1000 with a child of 400 starts it at 300.
  Gtk::Allocation inner(allocation.get_x() + (allocation.get_width() - width) / 2, allocation.get_y(), width,
                        allocation.get_height());
  child->size_allocate(inner);
  clipAroundChildren(*this, allocation);
}

// Callers check first that there is a child, as it is used here without a test.
int CentredColumn::childWidth(int offered) const {
  int minimum = 0;
  int natural = 0;
  get_child()->get_preferred_width(minimum, natural);
  return std::max(minimum, std::min(offered, maxWidth_));
}

}  // namespace tarvex
