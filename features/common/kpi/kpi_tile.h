// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

/// @brief The compact figure tile of the lists' KPI rows (the reports' larger
/// tile with its explanation and chart is KpiCard): an icon in a tinted box,
/// a small title and the value in large bold figures.
///
/// Widget names: "kpi-tile" unless given, "kpi-tile-title", "kpi-tile-value".
class KpiTile : public Gtk::Box {
 public:
  struct Options {
    std::string title;
    std::string value;
    int icon = 0;
    /// A theme colour token ("error", "primary"); on_surface_variant when none.
    std::optional<std::string> colour{};
    /// An ARGB colour of a record (a payment method's), over `colour`.
    std::optional<std::int64_t> argb{};
    std::string name = "kpi-tile";
    /// A line under the value that says what the figure is ("monthly equivalent").
    std::optional<std::string> caption{};
  };
  explicit KpiTile(Options options);
};

/// "#rrggbb" of an ARGB value.
std::string kpiHexColour(std::int64_t argb);

}  // namespace tarvex
