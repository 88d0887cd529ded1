// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <string>

#include "presentation/theme/argb_colour.h"

namespace Gtk {
class Button;
class Entry;
class FlowBox;
class Label;
class ScrolledWindow;
class Stack;
}  // namespace Gtk

namespace tarvex {

/// The icon field of the edit dialogs of areas, taxes, payment methods and
/// categories: a title, a search field and a scrolling grid (at `gridHeight`)
/// of the payment brands, then the icon table's distinct glyphs, that pass
/// the query. A tap reports the cell's code (a code point, or a brand's
/// negative id); the picker keeps no choice of its own: the owner passes the
/// chosen code back with setIconCode. The selected cell is drawn in the
/// picker colour.
///
/// Widget names: "icon-picker-title", "icon-picker-search",
/// "icon-picker-clear", "icon-picker-grid", "icon-picker-no-results" and a
/// cell "icon-cell-<code>" per entry.
class TarvexIconPicker : public Gtk::Box {
 public:
  TarvexIconPicker(int iconCode, std::function<void(int)> onChanged, Argb colorValue, double gridHeight = 200);

  void setIconCode(int iconCode);
  void setColorValue(Argb colorValue);
  int iconCode() const { return iconCode_; }
  const std::string& query() const { return query_; }
  /// The cells that pass the query, in grid order.
  int visibleCellCount() const { return visibleCells_; }

 private:
  void onQueryChanged();
  void applyFilter();
  void markSelected(int code, bool selected);

  int iconCode_;
  Argb colour_;
  std::function<void(int)> onChanged_;
  std::string query_;
  int visibleCells_ = 0;
  Gtk::Entry* search_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  Gtk::Stack* results_ = nullptr;
  Gtk::FlowBox* grid_ = nullptr;
  std::map<int, Gtk::Widget*> cells_;
};

}  // namespace tarvex
