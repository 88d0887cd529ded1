// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class CssProvider;
}

namespace tarvex {

/// @brief A label and its value beside an icon tile, the cell of a detail
/// body: the label small and muted on one line, the value (or any value
/// widget) below it, weight 600, wrapping.
///
/// Widget names: "detail-cell-label", "detail-cell-value" (the value text).
class DetailCell : public Gtk::Box {
 public:
  struct Options {
    int icon = 0;
    std::string label;
    std::optional<std::string> value{};
    /// Shown instead of the value text; the cell takes it.
    Gtk::Widget* valueWidget = nullptr;
    /// A theme colour token for the value text ("text_success"); on_surface when absent.
    std::optional<std::string> valueColour{};
  };
  explicit DetailCell(Options options);

 private:
  Glib::RefPtr<Gtk::CssProvider> colour_;
};

/// @brief Cells two to a row, each half the width 20 apart, an odd last one
/// alone across its row; every second row striped; rows 4 apart.
///
/// Widget names: each row "detail-grid-row".
class DetailGrid : public Gtk::Box {
 public:
  DetailGrid();
  /// Takes the cells (managed), in order.
  explicit DetailGrid(const std::vector<Gtk::Widget*>& cells);
  /// Adds a cell at the end; the grid takes it.
  void append(Gtk::Widget& cell);

 private:
  std::vector<Gtk::Box*> rows_;
  bool lastRowOpen_ = false;
};

/// @brief The highlighted block at the head of a detail body: leading (an
/// avatar, an image), the content filling the row, and an optional trailing
/// widget, on a faint primary tint. Takes the widgets it is given.
class DetailHero : public Gtk::Box {
 public:
  DetailHero(Gtk::Widget& leading, Gtk::Widget& content, Gtk::Widget* trailing = nullptr);
};

}  // namespace tarvex
