// SPDX-License-Identifier: MIT
#include "features/currencies/currencies_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/currencies/currencies_operations.h"
#include "presentation/currencies/currency_card_text.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/currencies/currency_providers.h"

namespace tarvex {
namespace {

const ComponentCss currenciesCss("currencies", R"(
.currency-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 10px 12px; }
.currency-title { color: @text_primary; font-weight: 600; }
.currency-line { color: @text_secondary; }
.currency-badge { border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
.currency-badge-base { background-color: @primary_container; color: @on_primary_container; }
.currency-badge-secondary { background-color: @surface_variant; color: @text_secondary; }
.currency-avatar { background-color: @surface_variant; color: @text_secondary; border-radius: 20px; min-width: 40px; min-height: 40px; font-weight: 700; }
.currencies-base-count { color: @primary; }
.currencies-summary { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 16px; }
.currencies-summary-title { color: @text_primary; font-weight: 700; }
.currencies-muted { color: @text_secondary; }
)");

constexpr int kCurrenciesWideFrom = 1024;

Gtk::Label* currencyLabel(const std::string& text, const char* cssClass, const std::string& name = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

// The circle of a code: its first two characters (the flags and coin
// pictures are not bundled).
Gtk::Widget* currencyAvatar(const std::string& code) {
  auto* label = Gtk::make_managed<Gtk::Label>(code.substr(0, 2));
  label->get_style_context()->add_class("currency-avatar");
  label->set_valign(Gtk::ALIGN_CENTER);
  return label;
}

CurrencyDraft draftOf(const FormControl<std::string>& code, const FormControl<std::string>& name,
                      const FormControl<std::string>& rate, const FormControl<std::string>& symbol) {
  return {code.value().value_or(""), name.value().value_or(""), rate.value().value_or(""),
          symbol.value().value_or("")};
}

class CurrencyForm : public Gtk::Box {
 public:
  CurrencyForm(ProviderContainer& container, std::optional<Currency> existing, std::string baseCode,
               DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)) {
    set_name("currency-form");
    const auto l10n = currentL10n();
    code_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->code : std::string());
    name_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->name : std::string());
    rate_ = std::make_shared<FormControl<std::string>>(rateFieldStart(existing_));
    symbol_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->symbol : std::string("$"));
    form_ = std::make_shared<FormGroup>();
    form_->add("code", code_);
    form_->add("name", name_);
    form_->add("rate", rate_);
    form_->add("symbol", symbol_);
    tracker_ = DirtyTracker::forForm(form_);
    auto field = [this](std::shared_ptr<FormControl<std::string>> control, const char* name, std::string label,
                        std::string hint, bool focus) {
      auto* input = Gtk::make_managed<TarvexTextInput>(
          std::move(control), TarvexTextInputOptions{.name = name, .label = std::move(label), .autofocus = focus});
      input->entry()->set_placeholder_text(hint);
      pack_start(*input, Gtk::PACK_SHRINK);
      return input;
    };
    auto* code = field(code_, "currency-form-code", std::string(l10n->sCodigo()), std::string(l10n->sEjUsdEurCop()),
                       !existing_);
    code->entry()->set_input_hints(Gtk::INPUT_HINT_UPPERCASE_CHARS);
    field(name_, "currency-form-name", std::string(l10n->sNombre()), std::string(l10n->sEjDolarEuroPeso()), false);
    if (!isBase()) {
      auto* rate = field(rate_, "currency-form-rate", std::string(l10n->sTasaDeCambio()),
                         l10n->sCuantasUnidadesDeEstaMonedaEquivalenA1(baseCode), false);
      rate->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
      // Digits, one point and at most eight decimals.
      rateFilter_ = rate_->changes().listen([this](const FormControlChange& change) {
        if (change != FormControlChange::value) return;
        const std::string next = rate_->value().value_or("");
        const NumberInputText filtered = filterNumberInput(lastRate_, next, next.size(), 8);
        lastRate_ = filtered.text;
        if (filtered.text != next) Glib::signal_idle().connect_once(whileAlive(*this, [this, text = filtered.text] {
          rate_->setValue(text);
        }));
      });
      lastRate_ = rate_->value().value_or("");
    }
    field(symbol_, "currency-form-symbol", std::string(l10n->sSimbolo()), std::string(l10n->sEj()), false);
    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "currency-form-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            .onPressed = [this] { scope_.spawn(save()); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "currency-form-save"}});
  }

  Gtk::Widget* footer() { return footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  bool isBase() const { return existing_ && existing_->isBase; }

  Task<void> save() {
    if (saving_) co_return;
    const CurrencyDraft draft = draftOf(*code_, *name_, *rate_, *symbol_);
    if (auto error = currencyFormError(draft, isBase())) {
      showTarvexSnackbar(*this, currencyFormErrorText(*currentL10n(), *error), SnackbarVariant::error);
      co_return;
    }
    saving_ = true;
    WidgetLiveness liveness(*this);
    try {
      auto saving = saveCurrency(container_, existing_, draft);
      co_await std::move(saving);
      if (liveness.mounted() != nullptr) {
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // A refused or failed write keeps the dialog open with its values.
      if (Gtk::Widget* mounted = liveness.mounted()) showErrorSnackbar(*mounted, std::nullopt, std::current_exception());
    }
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<Currency> existing_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> code_, name_, rate_, symbol_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  std::string lastRate_;
  Subscription rateFilter_;
  Gtk::Widget* footer_ = nullptr;
  bool saving_ = false;
  AsyncScope scope_;
};

Currency rowOf(const CurrencyViewModel& model) {
  return {.id = model.id, .code = model.code, .name = model.name, .exchangeRate = model.exchangeRate,
          .symbol = model.symbol, .isBase = model.isBase};
}

}  // namespace

CurrenciesView::CurrenciesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("currencies");
  // The welcome card's configuration step counts this screen as seen.
  container_.read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::currencies);
  const auto l10n = currentL10n();
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_margin_start(16);
  page->set_margin_end(16);
  page->set_margin_top(16);
  page->set_margin_bottom(96);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  count_ = currencyLabel("", "currency-title", "currencies-count");
  baseCount_ = currencyLabel("", "currencies-base-count", "currencies-base-count");
  header->pack_start(*count_, Gtk::PACK_SHRINK);
  header->pack_start(*baseCount_, Gtk::PACK_SHRINK);
  page->pack_start(*header, Gtk::PACK_SHRINK);

  auto* providerLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  providerLine->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 20), Gtk::PACK_SHRINK);
  providerLine->pack_start(*currencyLabel(std::string(l10n->sProveedorDeTasasDeCambio()), "currencies-muted"),
                           Gtk::PACK_SHRINK);
  providers_ = Gtk::make_managed<Gtk::ComboBoxText>();
  providers_->set_name("currencies-provider");
  setAccessibleName(*providers_, std::string(l10n->sProveedor()));
  for (ExchangeProvider provider : kExchangeProviderChoices)
    providers_->append(std::string(memberName(provider)), std::string(displayName(provider)));
  providers_->set_active_id(std::string(memberName(provider_)));
  providers_->signal_changed().connect([this] {
    if (settingProvider_) return;
    const std::string id = providers_->get_active_id();
    for (ExchangeProvider provider : kExchangeProviders)
      if (memberName(provider) == id) scope_.spawn(onProviderChosen(provider));
  });
  providerLine->pack_start(*providers_, Gtk::PACK_SHRINK);
  refresh_ = Gtk::make_managed<Gtk::Button>();
  refresh_->set_name("currencies-refresh");
  refresh_->signal_clicked().connect([this] { scope_.spawn(refresh(std::nullopt, true)); });
  providerLine->pack_start(*refresh_, Gtk::PACK_SHRINK);
  page->pack_start(*providerLine, Gtk::PACK_SHRINK);
  showBusy(false);

  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list_->set_name("currencies-list");
  list_->set_hexpand(true);
  list_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_->set_name("currencies-summary");
  summary_->get_style_context()->add_class("currencies-summary");
  summary_->set_valign(Gtk::ALIGN_START);
  summary_->set_size_request(300, -1);
  content_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  page->pack_start(*content_, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*page);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::currencyExchange,
                          .title = std::string(l10n->sNoHayMonedasConfiguradas()),
                          .message = std::string(l10n->sAgregaTuPrimeraMonedaParaEmpezar())});
  faces_ = Gtk::make_managed<AsyncContent>(
      *scroller, AsyncContent::Options{.name = "currencies", .errorTitle = std::string(l10n->sErrorAlCargarMonedas()),
                                       .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  auto* create = Gtk::make_managed<ResponsiveFloatingButton>(IconCodes::add, std::string(l10n->sNuevaMoneda()),
                                                             [this] { showCurrencyDialog(std::nullopt); });
  create->set_name("currencies_create");
  create->set_halign(Gtk::ALIGN_END);
  create->set_valign(Gtk::ALIGN_END);
  create->set_margin_end(16);
  create->set_margin_bottom(16);
  overlay->add_overlay(*create);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();

  currenciesWatch_ = container_.listen(
      currenciesStreamProvider,
      [this](const AsyncValue<std::vector<CurrencyViewModel>>& currencies) {
        currencies_ = currencies;
        render();
      },
      {}, true);
  scope_.spawn(readStoredProvider());
}

CurrenciesView::~CurrenciesView() { WidgetLiveness(*this).end(); }

void CurrenciesView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kCurrenciesWideFrom;
  if (wide_ == wide) return;
  wide_ = wide;
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] { layOut(wide); }));
}

// Wide: the list beside the 300-wide summary; narrow: the list alone.
void CurrenciesView::layOut(bool wide) {
  content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  summary_->set_visible(wide);
}

void CurrenciesView::showBusy(bool busy) {
  busy_ = busy;
  const auto l10n = currentL10n();
  clearChildren(*refresh_);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    line->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    line->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::sync, 18), Gtk::PACK_SHRINK);
  }
  line->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(busy ? l10n->sActualizando() : l10n->sActualizar())),
                   Gtk::PACK_SHRINK);
  refresh_->add(*line);
  refresh_->set_sensitive(!busy);
  refresh_->show_all();
}

std::string CurrenciesView::screenBaseCode() const {
  if (!currencies_.hasValue()) return "USD";
  const auto base = screenBaseCurrency(currencies_.value());
  return base ? base->code : "USD";
}

void CurrenciesView::render() {
  const auto l10n = currentL10n();
  if (currencies_.isLoading()) return faces_->showLoading();
  if (currencies_.hasError()) return faces_->showError(currencies_.error());
  const std::vector<CurrencyViewModel>& all = currencies_.value();
  if (all.empty()) return faces_->showEmpty();
  const auto bases = std::count_if(all.begin(), all.end(), [](const CurrencyViewModel& c) { return c.isBase; });
  count_->set_text(l10n->sArg0Monedas(static_cast<std::int64_t>(all.size())));
  baseCount_->set_text(l10n->sBasecountBase(bases));
  const std::string baseCode = screenBaseCode();
  clearChildren(*list_);
  for (const CurrencyViewModel& currency : all) list_->pack_start(*makeCard(currency, baseCode), Gtk::PACK_SHRINK);
  list_->show_all();
  renderSummary();
  faces_->showContent();
}

void CurrenciesView::renderSummary() {
  const auto l10n = currentL10n();
  clearChildren(*summary_);
  const std::vector<CurrencyViewModel> none;
  const auto& all = currencies_.hasValue() ? currencies_.value() : none;
  const auto bases = std::count_if(all.begin(), all.end(), [](const CurrencyViewModel& c) { return c.isBase; });
  summary_->pack_start(*currencyLabel(std::string(l10n->sResumen()), "currencies-summary-title"), Gtk::PACK_SHRINK);
  auto row = [this](int icon, const std::string& label, long value, const std::string& name) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    line->pack_start(*currencyLabel(label, "currencies-muted"), Gtk::PACK_EXPAND_WIDGET);
    auto* text = currencyLabel(std::to_string(value), nullptr, name);
    text->set_xalign(1);
    line->pack_start(*text, Gtk::PACK_SHRINK);
    summary_->pack_start(*line, Gtk::PACK_SHRINK);
  };
  row(IconCodes::attachMoney, std::string(l10n->sMoneda()), static_cast<long>(all.size()), "currencies-summary-count");
  row(IconCodes::star, std::string(l10n->sBase()), static_cast<long>(bases), "currencies-summary-base");
  row(IconCodes::currencyExchange, std::string(l10n->sTasasDeCambio()), static_cast<long>(all.size() - bases),
      "currencies-summary-others");
  summary_->show_all();
  if (wide_) summary_->set_visible(*wide_);
}

Gtk::Widget* CurrenciesView::makeCard(const CurrencyViewModel& currency, const std::string& baseCode) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("currency-" + currency.code);
  card->get_style_context()->add_class("currency-card");
  card->pack_start(*currencyAvatar(currency.code), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = currencyLabel(currencyCardTitle(currency), "currency-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->pack_start(*title, Gtk::PACK_SHRINK);
  auto* badge = currencyLabel(std::string(currency.isBase ? l10n->sBase() : l10n->sSecundaria()), "currency-badge");
  badge->get_style_context()->add_class(currency.isBase ? "currency-badge-base" : "currency-badge-secondary");
  titleLine->pack_start(*badge, Gtk::PACK_SHRINK);
  texts->pack_start(*titleLine, Gtk::PACK_SHRINK);
  const std::optional<std::string> rateLine = currencyRateLine(currency, baseCode);
  texts->pack_start(*currencyLabel(rateLine.value_or(std::string(l10n->sMonedaBaseDeReferencia())), "currency-line",
                                   "currency-" + currency.code + "-rate"),
                    Gtk::PACK_SHRINK);
  card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_name("currency-menu-" + currency.code);
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*menu, currencyCardTitle(currency));
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto item = [&](const std::string& name, int icon, const std::string& label, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_relief(Gtk::RELIEF_NONE);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    line->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
    button->add(*line);
    button->signal_clicked().connect([popover, action = std::move(action)] {
      popover->popdown();
      action();
    });
    items->pack_start(*button, Gtk::PACK_SHRINK);
  };
  item("currency-edit-" + currency.code, IconCodes::edit, std::string(l10n->commonEdit()),
       [this, currency] { showCurrencyDialog(currency); });
  if (!currency.isBase) {
    item("currency-set-base-" + currency.code, IconCodes::star, std::string(l10n->sEstablecerComoBase()),
         [this, currency] { confirmSetBase(currency); });
    item("currency-delete-" + currency.code, IconCodes::deleteOutline, std::string(l10n->commonDelete()),
         [this, currency] { confirmDelete(currency); });
  }
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  card->pack_start(*menu, Gtk::PACK_SHRINK);
  return card;
}

void CurrenciesView::showCurrencyDialog(std::optional<CurrencyViewModel> currency) {
  const auto l10n = currentL10n();
  const bool editing = currency.has_value();
  std::optional<Currency> existing;
  if (currency) existing = rowOf(*currency);
  std::string baseCode = "USD";
  if (currencies_.hasValue())
    for (const CurrencyViewModel& c : currencies_.value())
      if (c.isBase) {
        baseCode = c.code;
        break;
      }
  ProviderContainer& container = container_;
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<CurrencyForm>(container, existing, baseCode, handle);
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(std::string(editing ? l10n->sEditarMoneda() : l10n->sNuevaMoneda()),
                                std::string(editing ? l10n->sModificaLosDatosDeLaMoneda()
                                                    : l10n->sDefineUnaNuevaMonedaParaElSistema()),
                                *guard, body->footer(), DialogSize::large, true);
  });
}

void CurrenciesView::confirmDelete(const CurrencyViewModel& currency) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = currency.id;
  showBinaryDialog(
      *this,
      BinaryDialogOptions{
          .title = std::string(l10n->sEliminarMoneda()),
          .message = l10n->sEliminarArg0LasTransaccionesExistentesMantendranSuMoneda(currency.name),
          .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
          .onPositive =
              [this, owner, id](const DialogHandle<bool>& dialog) {
                scope_.spawn([](CurrenciesView* view, ProviderContainer* c, std::string currencyId,
                                DialogHandle<bool> handle) -> Task<void> {
                  WidgetLiveness liveness(*view);
                  try {
                    auto removing = deleteCurrency(*c, std::move(currencyId));
                    co_await std::move(removing);
                    if (liveness.mounted()) handle.close();
                  } catch (const OperationCancelled&) {
                    throw;
                  } catch (const std::exception& error) {
                    // The confirmation stays open and the currency stays.
                    if (Gtk::Widget* shown = liveness.mounted())
                      showErrorSnackbar(*shown, isCurrencyInUseError(error.what())
                                                    ? std::optional<std::string>(
                                                          std::string(currentL10n()->sNoPuedeEliminarMonedaEnUso()))
                                                    : std::nullopt,
                                        std::current_exception());
                  }
                }(this, owner, id, dialog));
              },
          .isDestructive = true,
          .positiveButton = std::string(l10n->commonDelete())});
}

void CurrenciesView::confirmSetBase(const CurrencyViewModel& currency) {
  const auto l10n = currentL10n();
  const std::string id = currency.id;
  const std::string code = currency.code;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEstablecerComoBase()),
                              .message = std::string(l10n->sCambiarBaseMonedaAviso()),
                              .onNegative = [](const DialogHandle<bool>& dialog) { dialog.close(); },
                              .onPositive =
                                  [this, id, code](const DialogHandle<bool>& dialog) {
                                    dialog.close();
                                    scope_.spawn(setAsBase(id, code));
                                  }});
}

Task<void> CurrenciesView::setAsBase(std::string id, std::string code) {
  WidgetLiveness liveness(*this);
  try {
    auto setting = setBaseCurrency(container_, id);
    co_await std::move(setting);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    showStepFailure(liveness);
    co_return;
  }
  if (!liveness.mounted()) co_return;
  auto refreshing = refresh(code, false);
  co_await std::move(refreshing);
}

Task<void> CurrenciesView::readStoredProvider() {
  WidgetLiveness liveness(*this);
  try {
    auto reading = storedRateProvider(container_);
    const ExchangeProvider stored = co_await std::move(reading);
    if (!liveness.mounted()) co_return;
    provider_ = stored;
    settingProvider_ = true;
    providers_->set_active_id(std::string(memberName(stored)));
    settingProvider_ = false;
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    showStepFailure(liveness);
  }
}

Task<void> CurrenciesView::onProviderChosen(ExchangeProvider provider) {
  provider_ = provider;
  WidgetLiveness liveness(*this);
  try {
    auto choosing = chooseRateProvider(container_, provider, screenBaseCode());
    co_await std::move(choosing);
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, currentL10n()->sTasasObtenidasArg0(displayName(provider)), SnackbarVariant::success);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted()) showCaughtErrorSnackbar(*shown, std::current_exception());
  }
}

Task<void> CurrenciesView::refresh(std::optional<std::string> baseOverride, bool fromButton) {
  if (fromButton) {
    if (busy_) co_return;
    showBusy(true);
  }
  WidgetLiveness liveness(*this);
  try {
    auto refreshing = refreshRates(container_, baseOverride.value_or(screenBaseCode()));
    RatesRefresh outcome = co_await std::move(refreshing);
    if (!outcome.offered.empty() && liveness.mounted()) {
      auto picking = pickAvailable(outcome.offered);
      std::vector<std::string> chosen = co_await std::move(picking);
      if (!chosen.empty()) {
        auto adding = addOfferedCurrencies(container_, std::move(chosen), outcome.fetched);
        co_await std::move(adding);
      }
    }
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, std::string(currentL10n()->sTasasActualizadas()), SnackbarVariant::success);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    if (Gtk::Widget* shown = liveness.mounted()) showCaughtErrorSnackbar(*shown, std::current_exception());
  }
  if (fromButton && liveness.mounted()) showBusy(false);
}

// The codes ticked, in the order they were ticked; none when cancelled.
Task<std::vector<std::string>> CurrenciesView::pickAvailable(std::vector<std::string> codes) {
  const auto l10n = currentL10n();
  auto ticked = std::make_shared<std::vector<std::string>>();
  auto picking = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    for (const std::string& code : codes) {
      auto* row = Gtk::make_managed<Gtk::CheckButton>();
      row->set_name("available-currency-" + code);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      line->pack_start(*currencyAvatar(code), Gtk::PACK_SHRINK);
      line->pack_start(*Gtk::make_managed<Gtk::Label>(code), Gtk::PACK_SHRINK);
      row->add(*line);
      row->signal_toggled().connect([row, code, ticked] {
        auto at = std::find(ticked->begin(), ticked->end(), code);
        if (row->get_active() && at == ticked->end()) ticked->push_back(code);
        if (!row->get_active() && at != ticked->end()) ticked->erase(at);
      });
      body->pack_start(*row, Gtk::PACK_SHRINK);
    }
    auto* footer = makeDialogFooter(
        {cancelDialogAction([handle] { handle.close(); }, "available-currencies-cancel"),
         TarvexDialogAction{.label = std::string(l10n->commonAdd()),
                            .onPressed = [handle] { handle.close(true); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = IconCodes::add,
                            .name = "available-currencies-add"}});
    return makeResponsiveDialog(std::string(l10n->sMonedasDisponibles()), std::nullopt, *body, footer,
                                DialogSize::medium, true);
  });
  const std::optional<bool> added = co_await std::move(picking);
  if (!added.value_or(false)) co_return std::vector<std::string>{};
  co_return *ticked;
}

}  // namespace tarvex
