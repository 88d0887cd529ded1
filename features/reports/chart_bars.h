// SPDX-License-Identifier: MIT
#pragma once
// The bars of the ranked report charts: a rounded progress-style bar, and a
// row of label, bar, value and trailing text whose slots narrow below 420
// wide.
#include <gtkmm/drawingarea.h>

#include <optional>
#include <string>

#include "features/common/layout/width_layout.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {

/// 8 high, corners of 4, filled to `fraction` (0…1) over the colour at 10 %
/// unless another background is given.
class ChartHorizontalBar : public Gtk::DrawingArea {
 public:
  ChartHorizontalBar(double fraction, Argb colour, std::optional<Argb> background = std::nullopt);
  double fraction() const { return fraction_; }
  Argb colour() const { return colour_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double fraction_;
  Argb colour_;
  Argb background_;
};

class ChartBarRow : public WidthLayout {
 public:
  /// `value` and `trailing` are managed widgets the row takes; without a
  /// trailing element the row keeps no slot for it.
  ChartBarRow(const std::string& label, double fraction, Argb colour, Gtk::Widget& value, Gtk::Widget* trailing);
  /// The value as a plain text, the bar in the primary colour.
  ChartBarRow(const std::string& label, double fraction, const std::string& value);

 protected:
  int place(int width, std::vector<Placement>& placements) const override;
  int minimumWidth() const override { return 200; }

 private:
  Gtk::Widget* label_ = nullptr;
  Gtk::Widget* bar_ = nullptr;
  Gtk::Widget* value_ = nullptr;
  Gtk::Widget* trailing_ = nullptr;
};

}  // namespace tarvex
