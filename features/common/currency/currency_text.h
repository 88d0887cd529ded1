// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "repositories/currencies/currency_view_model.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class CurrencyPopoverEntry;
class ProviderContainer;

/// Keeps the base currency's symbol in `symbol` ("$" while none is known) and
/// calls `changed` after each.
Subscription followBaseCurrencySymbol(ProviderContainer& container, std::string& symbol,
                                      std::function<void()> changed);

/// @brief An amount in the base currency, in the price format, as every
/// screen shows money. When a currency other than the base exists it shows a
/// hand cursor and a click anywhere on it opens the equivalence pop-over
/// (CurrencyPopup::show) with the values shown at that moment; otherwise it
/// is plain text. Follows the base currency and the currency list.
///
/// Widget names: "currency-text" unless named otherwise, the text "currency-text-label".
class CurrencyText : public Gtk::EventBox {
 public:
  struct Options {
    /// Put before the amount ("$", "-$", "").
    std::string prefix{};
    /// Appends a blank and the base code.
    bool showCode = false;
    /// The "details" tooltip while other currencies exist.
    bool showHint = false;
    /// A CSS class of the type scale; "body-medium" when absent.
    std::optional<std::string> textClass{};
    float xalign = 0;
    /// At most this many lines, cut with an ellipsis; one line without wrapping when absent.
    std::optional<int> maxLines{};
    /// One line drawn smaller, never cut, when the width given is short.
    bool shrinkToFit = false;
    std::shared_ptr<Clock> clock = systemClock();
  };

  CurrencyText(ProviderContainer& container, double amount, Options options);
  CurrencyText(ProviderContainer& container, double amount) : CurrencyText(container, amount, Options{}) {}
  ~CurrencyText() override;

  void setAmount(double amount);
  bool isClickable() const { return clickable_; }
  const std::string& baseCode() const { return baseCode_; }
  /// The pop-over this text opened last (it may have gone since).
  const std::shared_ptr<CurrencyPopoverEntry>& lastPopover() const { return lastPopover_; }

 protected:
  void on_realize() override;

 private:
  void refresh();
  bool onRelease(GdkEventButton* event);

  double amount_;
  Options options_;
  Gtk::Label* label_ = nullptr;
  std::string baseCode_;
  std::vector<CurrencyViewModel> currencies_;
  bool clickable_ = false;
  std::shared_ptr<CurrencyPopoverEntry> lastPopover_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
