// SPDX-License-Identifier: MIT
#include "features/dashboard/desktop_tables_panel.h"

#include <algorithm>

#include "core/providers/provider_container.h"
#include "features/common/currency/currency_rates_card.h"
#include "features/common/drawing/children_clip.h"
#include "features/common/kit/clear_children.h"
#include "features/dashboard/top_products_list.h"
#include "presentation/dashboard/dashboard_display.h"
#include "presentation/dashboard/dashboard_provider.h"

namespace tarvex {
namespace {

constexpr int kCardGap = 16;
constexpr int kLeadingParts = 3;
constexpr int kTrailingParts = 2;

}  // namespace

LevelledCardRow::LevelledCardRow(Gtk::Widget& leading, Gtk::Widget& trailing) {
  set_has_window(false);
  set_redraw_on_allocate(false);
  Gtk::manage(&leading);
  Gtk::manage(&trailing);
  add(leading);
  add(trailing);
}

LevelledCardRow::~LevelledCardRow() {
  for (Gtk::Widget* child : {leading_, trailing_})
    if (child != nullptr) child->unparent();
  leading_ = trailing_ = nullptr;
}

bool LevelledCardRow::sideBySide() const { return trailing_ != nullptr && trailing_->get_visible(); }

int LevelledCardRow::leadingWidth(int width) const {
  if (!sideBySide()) return width;
  return std::max(1, (width - kCardGap) * kLeadingParts / (kLeadingParts + kTrailingParts));
}

Gtk::SizeRequestMode LevelledCardRow::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void LevelledCardRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (leading_ != nullptr && leading_->get_visible()) leading_->get_preferred_width(minimum, natural);
  if (!sideBySide()) return;
  int min = 0;
  int nat = 0;
  trailing_->get_preferred_width(min, nat);
  // Each card at least its minimum within its share of the row.
  const int parts = kLeadingParts + kTrailingParts;
  minimum = std::max(minimum * parts / kLeadingParts, min * parts / kTrailingParts) + kCardGap;
  natural = std::max(minimum, natural + nat + kCardGap);
}

int LevelledCardRow::rowHeight(int width, bool natural) const {
  int min = 0;
  int nat = 0;
  if (leading_ != nullptr && leading_->get_visible()) leading_->get_preferred_height_for_width(leadingWidth(width), min, nat);
  int height = natural ? nat : min;
  if (sideBySide()) {
    int trailingMin = 0;
    int trailingNat = 0;
    trailing_->get_preferred_height_for_width(std::max(1, width - leadingWidth(width) - kCardGap), trailingMin,
                                              trailingNat);
    height = std::max(height, trailingMin);
  }
  return height;
}

void LevelledCardRow::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = rowHeight(width, false);
  natural = rowHeight(width, true);
}

void LevelledCardRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0;
  int unused = 0;
  get_preferred_width_vfunc(width, unused);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void LevelledCardRow::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void LevelledCardRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int width = leadingWidth(allocation.get_width());
  const int height = allocation.get_height();
  if (leading_ != nullptr && leading_->get_visible()) {
    Gtk::Allocation first(allocation.get_x(), allocation.get_y(), width, height);
    leading_->size_allocate(first);
  }
  if (sideBySide()) {
    const int offset = width + kCardGap;
    Gtk::Allocation second(allocation.get_x() + offset, allocation.get_y(),
                           std::max(1, allocation.get_width() - offset), height);
    trailing_->size_allocate(second);
  }
  clipAroundChildren(*this, allocation);
}

void LevelledCardRow::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  Gtk::Widget* children[] = {leading_, trailing_};  // the callback may remove one
  for (Gtk::Widget* child : children)
    if (child != nullptr) callback(child->gobj(), data);
}

void LevelledCardRow::on_add(Gtk::Widget* child) {
  (leading_ == nullptr ? leading_ : trailing_) = child;
  child->set_parent(*this);
  if (get_visible()) queue_resize();
}

void LevelledCardRow::on_remove(Gtk::Widget* child) {
  if (child == leading_) leading_ = nullptr;
  else if (child == trailing_) trailing_ = nullptr;
  else return;
  const bool wasVisible = child->get_visible();
  child->unparent();
  if (wasVisible && get_visible()) queue_resize();
}

GType LevelledCardRow::child_type_vfunc() const {
  return trailing_ == nullptr ? Gtk::Widget::get_type() : G_TYPE_NONE;
}

DesktopTablesPanel::DesktopTablesPanel(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("dashboard-tables");
  count_ = container_.listen(
      dashboardCurrenciesCountProvider,
      [this](const AsyncValue<std::int64_t>& count) {
        const bool beside = ratesBesideTopProducts(count);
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
    list->set_valign(Gtk::ALIGN_FILL);
    auto* row = Gtk::make_managed<LevelledCardRow>(*list, *rates);
    row->set_name("dashboard-tables-row");
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace tarvex
