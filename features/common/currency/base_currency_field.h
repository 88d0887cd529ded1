// SPDX-License-Identifier: MIT
#pragma once
// What a number field in the base currency adds to itself: the base
// currency's symbol as its prefix, whenever the base currency arrives or
// changes, and an icon button that opens the equivalence card with the
// field's value in the other currencies, offered only while there are any.
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/streams/subscription.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

class CurrencyPopoverEntry;
class ProviderContainer;
class TarvexNumberInput;

/// Widget name: the one given ("<field>-currency"). Made first, passed as the
/// field's `leading` widget, then bound to the field once it exists.
class CurrencyEquivalentsButton : public Gtk::Button {
 public:
  CurrencyEquivalentsButton(ProviderContainer& container, const std::string& name);
  ~CurrencyEquivalentsButton() override;

  /// The field it prefixes and opens the card on; `value` is the field's
  /// amount (the card shows 0 when it is empty).
  void bind(TarvexNumberInput& field, std::function<std::optional<double>()> value);

 private:
  void render();

  ProviderContainer& container_;
  TarvexNumberInput* field_ = nullptr;
  std::function<std::optional<double>()> value_;
  std::optional<CurrencyViewModel> base_;
  std::vector<CurrencyViewModel> currencies_;
  std::shared_ptr<CurrencyPopoverEntry> card_;
  SubscriptionBag watches_;
};

}  // namespace tarvex
