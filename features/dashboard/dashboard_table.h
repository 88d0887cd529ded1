// SPDX-License-Identifier: MIT
#pragma once
// The two tables of the dashboard (today's best sellers, the stock alerts):
// a header row and one row per item, the columns sharing the width in fixed
// ratios, and the item cell both start with.
#include <gtkmm/grid.h>

#include <functional>
#include <string>
#include <vector>

#include "data/enums/entity_type.h"

namespace tarvex {

class ProviderContainer;

class DashboardTable : public Gtk::Grid {
 public:
  /// `weights`: each column's share of the width, in whole parts.
  DashboardTable(std::vector<int> weights, const std::vector<std::string>& headers);
  /// One row of managed cells, one per column.
  void addRow(const std::vector<Gtk::Widget*>& cells);

 private:
  void attachRow(const std::vector<Gtk::Widget*>& cells);
  std::vector<int> weights_;
  int row_ = 0;
};

struct DashboardItemCellOptions {
  EntityType entity = EntityType::product;
  std::string id{};
  std::string name{};
  /// "-" is shown for an empty code.
  std::string code{};
  /// Runs on a primary click.
  std::function<void()> onClick{};
  /// The cell's widget name; its name label is "<name>-name", the code "<name>-code".
  std::string widgetName{};
};
/// A 36 px rounded thumbnail of the item's first picture (a product or
/// restaurant glyph while there is none), the name on one line and the code
/// under it in small secondary text. Clickable.
Gtk::Widget* dashboardItemCell(ProviderContainer& container, DashboardItemCellOptions options);

/// A left-aligned label with an optional CSS class, on one line cut with an
/// ellipsis unless `wrap`.
Gtk::Label* dashboardLabel(const std::string& text, const char* cssClass = nullptr, bool wrap = false);
/// A small rounded badge with a number.
Gtk::Widget* dashboardCountBadge(std::size_t count, const char* cssClass, const std::string& name);

}  // namespace tarvex
