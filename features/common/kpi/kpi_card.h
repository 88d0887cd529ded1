// SPDX-License-Identifier: MIT
#pragma once
// The tile that shows one figure with its label: an icon and the title, an
// optional explanation, the figure (a money amount when one is given, else
// the ready-made text) and an optional chart under it.
#include <gtkmm/box.h>

#include <optional>
#include <string>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

class ProviderContainer;

/// The theme colours a tile's icon may take.
enum class KpiAccent { primaryContainer, primary, tertiary, error, warning };

class KpiCard : public Gtk::Box {
 public:
  struct Options {
    std::string title{};
    std::string value{};
    int icon = 0;  ///< a code point of the icon font
    /// Drawn in place of `icon` (a managed widget the card takes).
    Gtk::Widget* iconWidget = nullptr;
    KpiAccent color = KpiAccent::primaryContainer;
    /// The icon in this colour instead of the accent (one the data gives,
    /// as a payment method's).
    std::optional<Argb> tint{};
    /// Under the figure, at the card's width (a managed widget).
    Gtk::Widget* chart = nullptr;
    std::optional<std::string> info{};
    /// Shown as "$" and the amount instead of `value`.
    std::optional<double> amount{};
    /// Widget names: "<name>", "<name>-title", "<name>-value".
    std::string name = "kpi-card";
  };
  /// `container` is needed only for an amount (its currency text).
  KpiCard(ProviderContainer* container, Options options);
};

}  // namespace tarvex
