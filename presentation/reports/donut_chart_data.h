// SPDX-License-Identifier: MIT
#pragma once
// What the two report donuts draw: the slices of the payment methods'
// takings and of the stock's value, their titles, and the legend's shares.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/models/inventory_valuation.h"
#include "data/models/payment_method_model.h"
#include "presentation/theme/argb_colour.h"
#include "presentation/theme/theme_brightness.h"

namespace tarvex {

class AppLocalizations;

struct DonutSlice {
  std::string key{};
  std::string label{};
  double value = 0.0;
  Argb colour = 0;
  bool operator==(const DonutSlice&) const = default;
};

struct DonutChart {
  std::vector<DonutSlice> slices{};
  double total = 0.0;
  bool operator==(const DonutChart&) const = default;
};

/// The legend's share: value / total × 100 in one decimal, a trailing ".0"
/// dropped, and "%" ("12.3%"); "0%" without a total.
std::string donutLegendShare(double value, double total);
/// A slice's title: the share in whole percent, halves away from zero ("33%").
std::string wholePercentText(double value, double total);

/// The colour of a payment method's slice (and of its tile): the method's
/// own, else a palette colour fixed by the key.
Argb paymentMethodSliceColour(const std::string& key, const std::vector<PaymentMethodModel>& methods,
                              const std::vector<Argb>& palette);

/// The takings of each payment method, largest first, in the method's own
/// colour and under its own label; a key no method has keeps itself as label
/// and a palette colour of its own.
DonutChart paymentMethodDonutData(const std::map<std::string, double>& byMethod,
                              const std::vector<PaymentMethodModel>& methods, const std::vector<Argb>& palette);
/// "Sin ventas en el rango" while the takings add up to nothing.
std::optional<std::string> paymentMethodDonutEmptyMessage(const std::map<std::string, double>& byMethod,
                                                          const AppLocalizations& l10n);

/// Products in the primary colour, then ingredients in amber; the total is
/// their sum.
DonutChart inventoryDonutData(const InventoryValuation& valuation, Argb primary, ThemeBrightness brightness,
                          const AppLocalizations& l10n);
std::optional<std::string> inventoryDonutEmptyMessage(const InventoryValuation& valuation,
                                                      const AppLocalizations& l10n);

/// The colour of ingredients and of fixed costs: 0xFFB45309 on a light theme,
/// 0xFFFCD34D on a dark one.
Argb reportAmber(ThemeBrightness brightness);

}  // namespace tarvex
