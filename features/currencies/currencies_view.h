// SPDX-License-Identifier: MIT
#pragma once
// The currencies tab of management: every currency with its rate both ways
// (edit; set as base and delete for the secondary ones), the rate provider's
// choice, the refresh from it with the currencies it offers, a summary, and
// the "New currency" button.
//
// Widget names: "currencies", "currencies-count", "currencies-base-count",
// "currencies-provider", "currencies-refresh", "currencies-list",
// "currency-<code>", "currency-<code>-rate", "currency-menu-<code>",
// "currency-edit-<code>", "currency-set-base-<code>", "currency-delete-<code>",
// "currencies-summary", "currencies_create"; in the dialog "currency-form-code",
// "currency-form-name", "currency-form-rate", "currency-form-symbol",
// "currency-form-cancel", "currency-form-save"; in the available currencies
// "available-currency-<code>", "available-currencies-add".
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "core/streams/subscription.h"
#include "features/common/layout/card_list_page.h"
#include "repositories/currencies/currency_view_model.h"

namespace Gtk {
class Button;
class ComboBoxText;
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

class CurrenciesView : public CardListPage {
 public:
  explicit CurrenciesView(ProviderContainer& container);
  ~CurrenciesView() override;

 private:
  void render();
  Gtk::Widget* makeCard(const CurrencyViewModel& currency, const std::string& baseCode);
  void renderSummary();
  void showCurrencyDialog(std::optional<CurrencyViewModel> currency);
  void confirmDelete(const CurrencyViewModel& currency);
  void confirmSetBase(const CurrencyViewModel& currency);
  std::string screenBaseCode() const;
  Task<void> readStoredProvider();
  Task<void> onProviderChosen(ExchangeProvider provider);
  Task<void> refresh(std::optional<std::string> baseOverride, bool fromButton);
  Task<void> setAsBase(std::string id, std::string code);
  Task<std::vector<std::string>> pickAvailable(std::vector<std::string> codes);
  void showBusy(bool busy);

  ProviderContainer& container_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_ = AsyncValue<std::vector<CurrencyViewModel>>::loading();
  ExchangeProvider provider_ = ExchangeProvider::theRatesApi;
  bool busy_ = false;
  bool settingProvider_ = false;
  Gtk::Label* count_ = nullptr;
  Gtk::Label* baseCount_ = nullptr;
  Gtk::ComboBoxText* providers_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  Subscription currenciesWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
