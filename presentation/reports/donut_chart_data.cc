// SPDX-License-Identifier: MIT
#include "presentation/reports/donut_chart_data.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/values/decimal_digits.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/reports/report_chart_data.h"

namespace tarvex {

// Prepares the slices, colours and share texts of the report donuts. A share is always taken
// against a total the caller supplies, and a total that is not above zero gives a share of 0. For
// payment methods, the amounts by key are matched to the known methods for label and colour, then
// sorted; the inventory donut has two fixed slices instead. Nothing is kept between calls.
std::string donutLegendShare(double value, double total) {
  return CurrencyFormatter::formatPercent(total > 0 ? value / total * 100.0 : 0.0) + "%";
}

std::string wholePercentText(double value, double total) {
  const double share = total > 0 ? value / total * 100.0 : 0.0;
  // Rounds the decimal digits rather than the binary value: 1 of 8 is 12.5 and becomes 13%.
  DecimalDigits digits = rounded(decimalDigits(share), 0, DecimalRounding::halfAwayFromZero);
  // A small negative share such as -0.2 rounds to zero; dropping the sign keeps it from reading
  // "-0%".
  if (digits.isZero()) digits.negative = false;
  return digits.plain() + "%";
}

Argb paymentMethodSliceColour(const std::string& key, const std::vector<PaymentMethodModel>& methods,
                              const std::vector<Argb>& palette) {
  std::vector<PaymentMethodColour> colours;
  // The mask keeps the low 32 bits of the stored value, the part an ARGB colour uses.
  for (const PaymentMethodModel& method : methods)
    colours.push_back({method.id, static_cast<Argb>(method.colorValue & 0xFFFFFFFF)});
  return paymentMethodColour(key, colours, palette);
}

DonutChart paymentMethodDonutData(const std::map<std::string, double>& byMethod,
                              const std::vector<PaymentMethodModel>& methods, const std::vector<Argb>& palette) {
  DonutChart chart;
  for (const auto& [key, amount] : byMethod) {
    const auto method =
        std::find_if(methods.begin(), methods.end(), [&key](const PaymentMethodModel& m) { return m.id == key; });
    // A key without a method stays in the chart, so its amount still counts in the total.
    chart.slices.push_back({.key = key, .label = method == methods.end() ? key : method->label, .value = amount,
                            .colour = paymentMethodSliceColour(key, methods, palette)});
    chart.total += amount;
  }
  // The map yields keys in order and the stable sort keeps that order for equal amounts, so ties
  // do not swap places between rebuilds: cash 50, debit 80, voucher 50 becomes debit, cash,
  // voucher.
  std::stable_sort(chart.slices.begin(), chart.slices.end(),
                   [](const DonutSlice& a, const DonutSlice& b) { return a.value > b.value; });
  return chart;
}

std::optional<std::string> paymentMethodDonutEmptyMessage(const std::map<std::string, double>& byMethod,
                                                          const AppLocalizations& l10n) {
  double total = 0;
  for (const auto& entry : byMethod) total += entry.second;
  // Tests the sum, not the map, so methods that all have an amount of 0 also give the message.
  if (total == 0) return std::string(l10n.sSinVentasEnElRango());
  return std::nullopt;
}

DonutChart inventoryDonutData(const InventoryValuation& valuation, Argb primary, ThemeBrightness brightness,
                          const AppLocalizations& l10n) {
  // The order is fixed whatever the values are. The keys stay the same in every language; only the
  // labels are translated.
  return {.slices = {{.key = "products", .label = std::string(l10n.sProductos()), .value = valuation.productsValue,
                      .colour = primary},
                     {.key = "ingredients", .label = std::string(l10n.productIngredients()),
                      .value = valuation.ingredientsValue, .colour = reportAmber(brightness)}},
          .total = valuation.productsValue + valuation.ingredientsValue};
}

std::optional<std::string> inventoryDonutEmptyMessage(const InventoryValuation& valuation,
                                                      const AppLocalizations& l10n) {
  if (valuation.productsValue + valuation.ingredientsValue == 0) return std::string(l10n.sSinInventarioValorizado());
  return std::nullopt;
}

Argb reportAmber(ThemeBrightness brightness) {
  return brightness == ThemeBrightness::dark ? 0xFFFCD34D : 0xFFB45309;
}

}  // namespace tarvex
