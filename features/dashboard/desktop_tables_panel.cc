// SPDX-License-Identifier: MIT
#include "features/dashboard/desktop_tables_panel.h"

#include <algorithm>

#include "core/providers/provider_container.h"
#include "features/common/currency/currency_rates_card.h"
#include "features/common/kit/clear_children.h"
#include "features/dashboard/top_products_list.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"

namespace tarvex {
namespace {

// Builds the lower part of the wide dashboard and rebuilds it when the rates have to appear or go.
// The panel listens to the currency count; when the answer changes it empties itself and adds
// either the best sellers alone or a row holding them and the rates. The row derives its minimum
// width and its placements from the same 3 to 2 split and gives both cards one shared height.
constexpr int kCardGap = 16;
constexpr int kLeadingParts = 3;
constexpr int kTrailingParts = 2;

}  // namespace

LevelledCardRow::LevelledCardRow(Gtk::Widget& leading, Gtk::Widget& trailing)
    : leading_(&leading), trailing_(&trailing) {
  append(leading);
  append(trailing);
}

bool LevelledCardRow::sideBySide() const { return trailing_->get_visible(); }

int LevelledCardRow::leadingWidth(int width) const {
  if (!sideBySide()) return width;
  // The gap comes off before the split: a row of 1016 leaves 1000, so the leading card gets 600
  // and place() gives the trailing one the other 400. The floor of 1 covers rows no wider than the
  // gap.
  return std::max(1, (width - kCardGap) * kLeadingParts / (kLeadingParts + kTrailingParts));
}

int LevelledCardRow::minimumWidth() const {
  int minimum = 0;
  int natural = 0;
  if (leading_->get_visible()) leading_->get_preferred_width(minimum, natural);
  if (!sideBySide()) return std::max(1, minimum);
  int trailingMinimum = 0;
  trailing_->get_preferred_width(trailingMinimum, natural);
  // Each card at least its minimum within its share of the row.
  const int parts = kLeadingParts + kTrailingParts;
  // Scales each minimum up by its card's share and lets the larger one decide: 300 and 180 give
  // 500 and 450, so the row asks for 516.
  return std::max(minimum * parts / kLeadingParts, trailingMinimum * parts / kTrailingParts) + kCardGap;
}

int LevelledCardRow::place(int width, std::vector<Placement>& placements) const {
  const int first = leadingWidth(width);
  int height = heightFor(*leading_, first);
  if (sideBySide()) {
    // The trailing card scrolls what does not fit: only its minimum counts.
    const int second = std::max(1, width - first - kCardGap);
    int minimum = 0;
    int natural = 0;
    trailing_->get_preferred_height_for_width(second, minimum, natural);
    height = std::max(height, minimum);
    placements.push_back({trailing_, first + kCardGap, 0, second, height});
  }
  placements.push_back({leading_, 0, 0, first, height});
  return height;
}

DesktopTablesPanel::DesktopTablesPanel(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("dashboard-tables");
  count_ = container_.listen(
      dashboardCurrenciesCountProvider,
      [this](const AsyncValue<std::int64_t>& count) {
        const bool beside = ratesBesideTopProducts(count);
        // beside_ starts false, so without rendered_ a first answer of false would look unchanged
        // and the panel would stay empty.
        if (rendered_ && beside == beside_) return;
        beside_ = beside;
        render();
      },
      {}, true);
}

void DesktopTablesPanel::render() {
  rendered_ = true;
  clearChildren(*this);
  auto* list = Gtk::make_managed<TopProductsList>(container_);
  if (!beside_) {
    pack_start(*list, Gtk::PACK_SHRINK);
  } else {
    auto* rates = Gtk::make_managed<CurrencyRatesCard>(container_);
    // The list aligns itself to the top in its constructor; filling makes it reach the bottom of
    // the row when the rates card's minimum is the taller.
    list->set_valign(Gtk::ALIGN_FILL);
    auto* row = Gtk::make_managed<LevelledCardRow>(*list, *rates);
    row->set_name("dashboard-tables-row");
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
