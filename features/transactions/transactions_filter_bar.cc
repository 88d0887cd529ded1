// SPDX-License-Identifier: MIT
#include "features/transactions/transactions_filter_bar.h"

#include <glibmm/main.h>
#include <gtkmm/comboboxtext.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/accessible_name.h"
#include "features/transactions/extra_filters_bar.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/payment_methods/payment_method_providers.h"
#include "repositories/users/user_providers.h"

namespace tarvex {

void fillFilterCombo(Gtk::ComboBoxText& combo, const std::string& allLabel,
                     const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::optional<std::string>& chosen, bool failed) {
  combo.remove_all();
  if (failed) {
    combo.append("", std::string(currentL10n()->commonError()));
    combo.set_active_id("");
    combo.set_sensitive(false);
    return;
  }
  combo.set_sensitive(true);
  combo.append("", allLabel);
  for (const auto& [id, text] : entries) combo.append(id, text);
  if (!combo.set_active_id(chosen.value_or(""))) combo.set_active_id("");
}

void fillUserFilterCombo(Gtk::ComboBoxText& combo, const AsyncValue<std::vector<User>>& users,
                         const std::optional<std::string>& chosen) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (users.hasValue()) {
    for (const User& user : users.value()) entries.emplace_back(user.id, user.name);
  }
  fillFilterCombo(combo, std::string(currentL10n()->sTodosLosUsuarios()), entries, chosen, users.hasError());
}

namespace {

Gtk::ComboBoxText* transactionsCombo(const std::string& name, const std::string& label) {
  auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
  combo->set_name(name);
  combo->set_tooltip_text(label);
  setAccessibleName(*combo, label);
  return combo;
}

std::optional<std::string> comboChoice(Gtk::ComboBoxText& combo) {
  const std::string id = combo.get_active_id();
  if (id.empty()) return std::nullopt;
  return id;
}

}  // namespace

TransactionsFilterBar::TransactionsFilterBar(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  const auto l10n = currentL10n();
  filter_ = container_.read(transactionsFilterProvider);
  bar_ = Gtk::make_managed<ExtraFiltersBar>(ExtraFiltersBar::Options{
      .prefix = "transactions",
      .range = {filter_.startDate, filter_.endDate},
      .onRangeChanged = [this](ReportDateRange range) { filter().setDateRange(range.start, range.end); },
      .searchHint = std::string(l10n->sVentaReferenciaUsuarioOId()),
      .onSearchChanged =
          [this](const std::string& text) {
            if (text != filter_.searchQuery) filter().setSearchQuery(text);
          },
      .onClearAll = [this] { filter().clearAll(); }});
  pack_start(*bar_, Gtk::PACK_SHRINK);
  payment_ = transactionsCombo("transactions-payment", std::string(l10n->sPago()));
  currency_ = transactionsCombo("transactions-currency", std::string(l10n->sMoneda()));
  user_ = transactionsCombo("transactions-user", std::string(l10n->sUsuario()));
  for (Gtk::ComboBoxText* combo : {payment_, currency_, user_}) bar_->choices().pack_start(*combo, Gtk::PACK_EXPAND_WIDGET);
  payment_->signal_changed().connect([this] {
    if (filling_ || comboChoice(*payment_) == filter_.paymentMethod) return;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { filter().setPaymentMethod(comboChoice(*payment_)); }));
  });
  currency_->signal_changed().connect([this] {
    if (filling_ || comboChoice(*currency_) == filter_.currencyId) return;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { filter().setCurrency(comboChoice(*currency_)); }));
  });
  user_->signal_changed().connect([this] {
    if (filling_ || comboChoice(*user_) == filter_.userId) return;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { filter().setUser(comboChoice(*user_)); }));
  });
  subscriptions_ += container_.listen(transactionsFilterProvider,
                                      [this](const TransactionsFilterState& next) { onFilter(next); });
  subscriptions_ += container_.listen(
      watchPaymentMethodsProvider,
      [this](const AsyncValue<std::vector<PaymentMethodModel>>& methods) {
        methods_ = methods;
        fillPayment();
      },
      {}, true);
  subscriptions_ += container_.listen(
      currenciesStreamProvider,
      [this](const AsyncValue<std::vector<CurrencyViewModel>>& currencies) {
        currencies_ = currencies;
        fillCurrency();
      },
      {}, true);
  subscriptions_ += container_.listen(
      usersStreamProvider,
      [this](const AsyncValue<std::vector<User>>& users) {
        users_ = users;
        fillUser();
      },
      {}, true);
  show_all();
}

TransactionsFilterBar::~TransactionsFilterBar() = default;

TransactionsFilter& TransactionsFilterBar::filter() const {
  return *container_.read(transactionsFilterProvider.notifier());
}

void TransactionsFilterBar::onFilter(const TransactionsFilterState& next) {
  filter_ = next;
  bar_->followSearch(filter_.searchQuery);
  bar_->setRange({filter_.startDate, filter_.endDate});
  bar_->setActiveCount(activeTransactionsFilterCount(filter_));
  fillPayment();
  fillCurrency();
  fillUser();
}

void TransactionsFilterBar::fillPayment() {
  std::vector<std::pair<std::string, std::string>> entries;
  if (methods_.hasValue()) {
    for (const PaymentMethodModel& method : methods_.value()) {
      if (method.active) entries.emplace_back(method.id, method.label);
    }
  }
  filling_ = true;
  fillFilterCombo(*payment_, std::string(currentL10n()->sTodosLosMetodos()), entries, filter_.paymentMethod, false);
  filling_ = false;
}

void TransactionsFilterBar::fillCurrency() {
  std::vector<std::pair<std::string, std::string>> entries;
  if (currencies_.hasValue()) {
    for (const CurrencyViewModel& currency : currencies_.value()) entries.emplace_back(currency.id, currency.code);
  }
  filling_ = true;
  fillFilterCombo(*currency_, std::string(currentL10n()->sTodasLasMonedas()), entries, filter_.currencyId,
                  currencies_.hasError());
  filling_ = false;
}

void TransactionsFilterBar::fillUser() {
  filling_ = true;
  fillUserFilterCombo(*user_, users_, filter_.userId);
  filling_ = false;
}

}  // namespace tarvex
