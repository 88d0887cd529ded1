// SPDX-License-Identifier: MIT
#include "features/common/layout/placeholders.h"
#include "features/common/kit/follow_into.h"
#include "features/currencies/currencies_view.h"

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/kit/step_failure.h"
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

// Shows the configured currencies as cards, with dialogs to create, edit, delete and choose the
// base, and a line that picks the rate provider and refreshes the rates. The stream followed from
// the constructor fills currencies_ and calls render(); the actions themselves do not redraw the
// cards. They run as coroutines in scope_, and those that touch widgets after an await take a
// WidgetLiveness beforehand and ask it first. The provider line's handlers share provider_, busy_
// and settingProvider_.
const ComponentCss currenciesCss("currencies", R"(
.currency-badge { border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
.currency-badge-base { background-color: @primary_container; color: @on_primary_container; }
.currency-badge-secondary { background-color: @surface_variant; color: @text_secondary; }
.currency-avatar { background-color: @surface_variant; color: @text_secondary; border-radius: 20px; min-width: 40px; min-height: 40px; font-weight: 700; }
.currencies-base-count { color: @primary; }
)");

// The circle of a code: its first two characters (the flags and coin
// pictures are not bundled).
Gtk::Widget* currencyAvatar(const std::string& code) {
  // "USD" shows as "US"; a code of one character shows whole, and an empty one gives an empty
  // circle.
  auto* label = Gtk::make_managed<Gtk::Label>(code.substr(0, 2));
  label->get_style_context()->add_class("currency-avatar");
  label->set_valign(Gtk::ALIGN_CENTER);
  return label;
}

// A control without a value counts as empty text. The rate stays text here too, so
// currencyFormError() sees it just as it was typed.
CurrencyDraft draftOf(const FormControl<std::string>& code, const FormControl<std::string>& name,
                      const FormControl<std::string>& rate, const FormControl<std::string>& symbol) {
  return {code.value().value_or(""), name.value().value_or(""), rate.value().value_or(""),
          symbol.value().value_or("")};
}

// The body of the create and edit dialog; `existing` being empty is what makes it a creation. The
// controls hold the values, shared between the form group and the text inputs, and save() reads
// them back through draftOf(). The dialog closes with true after a successful write, while a
// failed check or write leaves it open.
class CurrencyForm : public Gtk::Box, public FormDialogParts {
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
    // All four controls join the group, the rate included, even for the base currency, which gets
    // no field for it: save() still reads its starting value.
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
    // Advises the input method only; lower-case letters that arrive anyway are not converted here.
    code->entry()->set_input_hints(Gtk::INPUT_HINT_UPPERCASE_CHARS);
    field(name_, "currency-form-name", std::string(l10n->sNombre()), std::string(l10n->sEjDolarEuroPeso()), false);
    // Other rates are stated against the base, so the base itself gets neither the rate field nor
    // the filter on it.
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
        // The correction waits for an idle moment instead of changing the control from inside its
        // own change notification, and whileAlive covers a form that is gone by then. If setting
        // it calls this listener again, nothing more is queued once the filter returns the text
        // unchanged.
        if (filtered.text != next) Glib::signal_idle().connect_once(whileAlive(*this, [this, text = filtered.text] {
          rate_->setValue(text);
        }));
      });
      // The starting rate counts as accepted, so the first edit is filtered against it and not
      // against an empty text.
      lastRate_ = rate_->value().value_or("");
    }
    field(symbol_, "currency-form-symbol", std::string(l10n->sSimbolo()), std::string(l10n->sEj()), false);
    footer_ = makeFormFooter("currency-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  // False for a new currency, which therefore gets a rate field and is checked as a non-base one.
  bool isBase() const { return existing_ && existing_->isBase; }

  // Takes the draft once, before the first await, so edits made during the write do not reach it.
  // A draft that fails the check is reported before saving_ is set, so the user can correct it and
  // try again.
  Task<void> save() {
    // A second press while the write is under way does nothing; otherwise the same currency could
    // be written twice.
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
      // The form may have been closed during the write, and then neither the tracker nor the
      // dialog may be touched.
      if (liveness.mounted() != nullptr) {
        // Reset before closing, because the guarded dialog was given this same tracker and the
        // values are now stored.
        tracker_->reset();
        dialog_.close(true);
      }
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // A refused or failed write keeps the dialog open with its values.
      if (Gtk::Widget* mounted = liveness.mounted()) showErrorSnackbar(*mounted, std::nullopt, std::current_exception());
    }
    // The flag is a member, so it may be written only while the form exists. After a failure this
    // is what allows another attempt; a cancellation leaves by the throw above and skips it.
    if (liveness.mounted() != nullptr) saving_ = false;
  }

  ProviderContainer& container_;
  std::optional<Currency> existing_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> code_, name_, rate_, symbol_;
  std::shared_ptr<FormGroup> form_;
  // The rate text the filter last let through, handed to it again with the next edit.
  std::string lastRate_;
  Subscription rateFilter_;
  bool saving_ = false;
  // Declared last and so destroyed first, while the members that a running save() uses still
  // exist.
  AsyncScope scope_;
};

// Rebuilds a record from what the card shows. Only the fields named here are carried over; any
// other field of Currency would keep its default.
Currency rowOf(const CurrencyViewModel& model) {
  return {.id = model.id, .code = model.code, .name = model.name, .exchangeRate = model.exchangeRate,
          .symbol = model.symbol, .isBase = model.isBase};
}

}  // namespace

// The order of the steps matters: the header's labels, combo box and button are made first,
// showBusy() then fills the button, and the stream and the stored provider are read last, because
// their results are written into those widgets. The onCreate callback captures the view before it
// is fully built, which holds because it is meant for a later press.
CurrenciesView::CurrenciesView(ProviderContainer& container)
    : CardListPage(Options{.name = "currencies",
                           .errorTitle = std::string(currentL10n()->sErrorAlCargarMonedas()),
                           .empty = {.icon = IconCodes::currencyExchange,
                                     .title = std::string(currentL10n()->sNoHayMonedasConfiguradas()),
                                     .message = std::string(currentL10n()->sAgregaTuPrimeraMonedaParaEmpezar())},
                           .createIcon = IconCodes::add,
                           .createLabel = std::string(currentL10n()->sNuevaMoneda()),
                           .createName = "currencies_create",
                           .onCreate = [this] { showCurrencyDialog(std::nullopt); },
                           .summaryOnlyWhenWide = true}),
      container_(container) {
  // The welcome card's configuration step counts this screen as seen.
  container_.read(onboardingProgressProvider.notifier())->markVisited(OnboardingPage::currencies);
  const auto l10n = currentL10n();
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  count_ = cardListLabel("", kListTitleClass, "currencies-count");
  baseCount_ = cardListLabel("", "currencies-base-count", "currencies-base-count");
  header->pack_start(*count_, Gtk::PACK_SHRINK);
  header->pack_start(*baseCount_, Gtk::PACK_SHRINK);
  head->pack_start(*header, Gtk::PACK_SHRINK);

  auto* providerLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  providerLine->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 20), Gtk::PACK_SHRINK);
  providerLine->pack_start(*cardListLabel(std::string(l10n->sProveedorDeTasasDeCambio()), kListMutedClass),
                           Gtk::PACK_SHRINK);
  providers_ = Gtk::make_managed<Gtk::ComboBoxText>();
  providers_->set_name("currencies-provider");
  setAccessibleName(*providers_, std::string(l10n->sProveedor()));
  for (ExchangeProvider provider : kExchangeProviderChoices)
    providers_->append(std::string(memberName(provider)), std::string(displayName(provider)));
  // Selected before the signal is connected, so this first choice does not start
  // onProviderChosen().
  providers_->set_active_id(std::string(memberName(provider_)));
  providers_->signal_changed().connect([this] {
    // A selection made by code raises this signal as well; the flag tells it from one made by the
    // user.
    if (settingProvider_) return;
    const std::string id = providers_->get_active_id();
    // The combo box ids are member names, so the id leads back to the enum value; an id that
    // matches none starts nothing.
    for (ExchangeProvider provider : kExchangeProviders)
      if (memberName(provider) == id) scope_.spawn(onProviderChosen(provider));
  });
  providerLine->pack_start(*providers_, Gtk::PACK_SHRINK);
  refresh_ = Gtk::make_managed<Gtk::Button>();
  refresh_->set_name("currencies-refresh");
  // No base is given, so the screen's own is used, and true ties the run to the button's busy
  // state.
  refresh_->signal_clicked().connect([this] { scope_.spawn(refresh(std::nullopt, true)); });
  providerLine->pack_start(*refresh_, Gtk::PACK_SHRINK);
  head->pack_start(*providerLine, Gtk::PACK_SHRINK);
  addPageHeader(*head);
  showBusy(false);

  // render() writes to count_ and baseCount_, so both must exist before the first value can
  // arrive.
  currenciesWatch_ = followInto(container_, currenciesStreamProvider, currencies_, [this] { render(); });
  scope_.spawn(readStoredProvider());
}

// The destructor's body runs before any member or the base page is destroyed, so the liveness ends
// while the view is still whole.
CurrenciesView::~CurrenciesView() { WidgetLiveness(*this).end(); }

// Rebuilds the button's content for either state. Besides greying the button out, busy_ makes
// refresh() turn down another press.
void CurrenciesView::showBusy(bool busy) {
  busy_ = busy;
  const auto l10n = currentL10n();
  // A GTK button holds a single child, so the old line has to go before the new one is added.
  clearChildren(*refresh_);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (busy) {
    auto* spinner = runningSpinner();
    line->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    line->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::sync, 18), Gtk::PACK_SHRINK);
  }
  line->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(busy ? l10n->sActualizando() : l10n->sActualizar())),
                   Gtk::PACK_SHRINK);
  refresh_->add(*line);
  refresh_->set_sensitive(!busy);
  // GTK 3 creates widgets hidden, so each rebuilt line has to be shown.
  refresh_->show_all();
}

// "USD" stands in both while no list has arrived and when the list has no base currency.
std::string CurrenciesView::screenBaseCode() const {
  if (!currencies_.hasValue()) return "USD";
  const auto base = screenBaseCurrency(currencies_.value());
  return base ? base->code : "USD";
}

void CurrenciesView::render() {
  const auto l10n = currentL10n();
  // While loading, after a failure without a value, or with an empty list, the two header counts
  // keep the text they had.
  if (currencies_.hasValue() && !currencies_.value().empty()) {
    const std::vector<CurrencyViewModel>& all = currencies_.value();
    const auto bases = std::count_if(all.begin(), all.end(), [](const CurrencyViewModel& c) { return c.isBase; });
    count_->set_text(l10n->sArg0Monedas(static_cast<std::int64_t>(all.size())));
    baseCount_->set_text(l10n->sBasecountBase(bases));
  }
  const std::string baseCode = screenBaseCode();
  // The card builder holds baseCode by reference, so it may be called only while this method is
  // running. A builder kept for later would need a copy.
  CardListPage::render(
      currencies_, [this, &baseCode](const CurrencyViewModel& currency) { return makeCard(currency, baseCode); },
      [this](const std::vector<CurrencyViewModel>&) { renderSummary(); });
}

// Reads currencies_ rather than the list handed to the callback. Without a value an empty list
// stands in, and the three rows show 0.
void CurrenciesView::renderSummary() {
  const auto l10n = currentL10n();
  const std::vector<CurrencyViewModel> none;
  const auto& all = currencies_.hasValue() ? currencies_.value() : none;
  const auto bases = std::count_if(all.begin(), all.end(), [](const CurrencyViewModel& c) { return c.isBase; });
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::attachMoney, std::string(l10n->sMoneda()), std::to_string(all.size()),
                "currencies-summary-count");
  addSummaryRow(summary, IconCodes::star, std::string(l10n->sBase()), std::to_string(bases), "currencies-summary-base");
  // Five currencies with one base give 5 - 1 = 4. The size is made signed first, so the
  // subtraction is not done in unsigned arithmetic.
  addSummaryRow(summary, IconCodes::currencyExchange, std::string(l10n->sTasasDeCambio()),
                std::to_string(static_cast<long>(all.size()) - bases), "currencies-summary-others");
  showSummary();
}

// Widget names are built from the currency's code, so they stay distinct only as long as the codes
// do.
Gtk::Widget* CurrenciesView::makeCard(const CurrencyViewModel& currency, const std::string& baseCode) {
  const auto l10n = currentL10n();
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("currency-" + currency.code);
  card->get_style_context()->add_class("list-card");
  card->pack_start(*currencyAvatar(currency.code), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = cardListLabel(currencyCardTitle(currency), kListTitleClass);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->pack_start(*title, Gtk::PACK_SHRINK);
  auto* badge = cardListLabel(std::string(currency.isBase ? l10n->sBase() : l10n->sSecundaria()), "currency-badge");
  badge->get_style_context()->add_class(currency.isBase ? "currency-badge-base" : "currency-badge-secondary");
  titleLine->pack_start(*badge, Gtk::PACK_SHRINK);
  texts->pack_start(*titleLine, Gtk::PACK_SHRINK);
  const std::optional<std::string> rateLine = currencyRateLine(currency, baseCode);
  texts->pack_start(*cardListLabel(rateLine.value_or(std::string(l10n->sMonedaBaseDeReferencia())), kListMutedClass,
                                   "currency-" + currency.code + "-rate"),
                    Gtk::PACK_SHRINK);
  card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // The menu callbacks copy the currency, because the reference points into a list that the stream
  // may replace before an entry is chosen.
  std::vector<CardMenuItem> items{{"currency-edit-" + currency.code, IconCodes::edit, std::string(l10n->commonEdit()),
                                   [this, currency] { showCurrencyDialog(currency); }}};
  // The base can only be edited: it already is the base, and the other rates are stated against
  // it, so deleting it is not offered.
  if (!currency.isBase) {
    items.push_back({"currency-set-base-" + currency.code, IconCodes::star, std::string(l10n->sEstablecerComoBase()),
                     [this, currency] { confirmSetBase(currency); }});
    items.push_back({"currency-delete-" + currency.code, IconCodes::deleteOutline, std::string(l10n->commonDelete()),
                     [this, currency] { confirmDelete(currency); }});
  }
  card->pack_start(*cardMenu("currency-menu-" + currency.code, currencyCardTitle(currency), std::move(items)),
                   Gtk::PACK_SHRINK);
  return card;
}

// Opens the form empty for nullopt, or filled from the given currency. The base code is needed
// only for the rate field's hint; it is that of the first currency marked as base, or "USD" when
// none is loaded or marked.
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
  // The answer is not read, because the form does its own saving before it closes.
  auto ignored = showTarvexDialog<bool>(*this, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<CurrencyForm>(container, existing, baseCode, handle);
    return makeGuardedFormDialog(
        *body, body->tracker(), body->footer(), std::string(editing ? l10n->sEditarMoneda() : l10n->sNuevaMoneda()),
        std::string(editing ? l10n->sModificaLosDatosDeLaMoneda() : l10n->sDefineUnaNuevaMonedaParaElSistema()));
  });
}

// Asks first, then deletes while the confirmation is still open: the callback receives the
// dialog's handle and closes it only after success. The id is copied, since `currency` is a
// reference that need not last until the button is pressed.
void CurrenciesView::confirmDelete(const CurrencyViewModel& currency) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  const std::string id = currency.id;
  showBinaryDialog(
      *this,
      BinaryDialogOptions{
          .title = std::string(l10n->sEliminarMoneda()),
          .message = l10n->sEliminarArg0LasTransaccionesExistentesMantendranSuMoneda(currency.name),
          .onPositive =
              [this, owner, id](const DialogHandle<bool>& dialog) {
                // The coroutine captures nothing and takes all it needs as parameters. Parameters
                // are copied into the coroutine's frame, whereas captures would live in this
                // temporary lambda, which is gone once the spawning statement ends.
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

// Unlike the deletion, the work starts from a callback without a handle, so setAsBase() has no
// part in closing the dialog. The id names the currency to change, and the code is what the rates
// are fetched against afterwards.
void CurrenciesView::confirmSetBase(const CurrencyViewModel& currency) {
  const auto l10n = currentL10n();
  const std::string id = currency.id;
  const std::string code = currency.code;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEstablecerComoBase()),
                              .message = std::string(l10n->sCambiarBaseMonedaAviso()),
                              .onConfirmed = [this, id, code] { scope_.spawn(setAsBase(id, code)); }});
}

// Changes the base and then refreshes the rates against it. The code is passed along because
// currencies_ may still hold the former base when refresh() runs.
Task<void> CurrenciesView::setAsBase(std::string id, std::string code) {
  WidgetLiveness liveness(*this);
  try {
    auto setting = setBaseCurrency(container_, id);
    co_await std::move(setting);
  } catch (...) {
    showStepFailure(liveness);
    // With the base not changed there is nothing new to fetch rates against.
    co_return;
  }
  if (!liveness.mounted()) co_return;
  // False, as no press started this run: a refresh in progress does not block it, and the button
  // stays as it is.
  auto refreshing = refresh(code, false);
  co_await std::move(refreshing);
}

// The combo box shows the initial provider_ until the stored one has been read, and keeps it if
// the reading fails.
Task<void> CurrenciesView::readStoredProvider() {
  WidgetLiveness liveness(*this);
  try {
    auto reading = storedRateProvider(container_);
    const ExchangeProvider stored = co_await std::move(reading);
    if (!liveness.mounted()) co_return;
    provider_ = stored;
    // The changed signal is emitted inside set_active_id(), so the flag is needed just around that
    // call. Without it, showing the stored provider would count as choosing it and start
    // onProviderChosen().
    settingProvider_ = true;
    providers_->set_active_id(std::string(memberName(stored)));
    settingProvider_ = false;
  } catch (...) {
    showStepFailure(liveness);
  }
}

Task<void> CurrenciesView::onProviderChosen(ExchangeProvider provider) {
  provider_ = provider;
  WidgetLiveness liveness(*this);
  try {
    // The base code is worked out before the wait, so a list that arrives meanwhile does not alter
    // this request.
    auto choosing = chooseRateProvider(container_, provider, screenBaseCode());
    co_await std::move(choosing);
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, currentL10n()->sTasasObtenidasArg0(displayName(provider)), SnackbarVariant::success);
  } catch (...) {
    showStepFailure(liveness);
  }
}

// Fetches the rates against the given base, or else the screen's, then lets the user add some of
// the currencies offered with them. `fromButton` decides whether the run checks, sets and clears
// the busy state.
Task<void> CurrenciesView::refresh(std::optional<std::string> baseOverride, bool fromButton) {
  if (fromButton) {
    // Checked before the busy state is set, so a refused press leaves the run in progress and its
    // spinner alone.
    if (busy_) co_return;
    showBusy(true);
  }
  WidgetLiveness liveness(*this);
  try {
    auto refreshing = refreshRates(container_, baseOverride.value_or(screenBaseCode()));
    RatesRefresh outcome = co_await std::move(refreshing);
    // The picker needs the view as its parent, so it opens only while the view is there and there
    // is something to offer.
    if (!outcome.offered.empty() && liveness.mounted()) {
      auto picking = pickAvailable(outcome.offered);
      std::vector<std::string> chosen = co_await std::move(picking);
      // Cancelling the picker, or ticking nothing, skips the adding alone; the rates were
      // refreshed all the same, so the success message still follows.
      if (!chosen.empty()) {
        auto adding = addOfferedCurrencies(container_, std::move(chosen), outcome.fetched);
        co_await std::move(adding);
      }
    }
    if (Gtk::Widget* shown = liveness.mounted())
      showTarvexSnackbar(*shown, std::string(currentL10n()->sTasasActualizadas()), SnackbarVariant::success);
  } catch (...) {
    showStepFailure(liveness);
  }
  // Reached after success and failure alike, so the button becomes usable again either way.
  if (fromButton && liveness.mounted()) showBusy(false);
}

// The codes ticked, in the order they were ticked; none when cancelled.
Task<std::vector<std::string>> CurrenciesView::pickAvailable(std::vector<std::string> codes) {
  const auto l10n = currentL10n();
  // Shared by this coroutine and the toggle handlers, which each keep a copy of the pointer, so
  // the list lasts as long as any of them.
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
        // The search keeps a code from being listed twice. Ticking EUR, then COP, then EUR off and
        // on again leaves COP, EUR.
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
  // The add button closes with true and cancelling closes without a value, so whatever was ticked
  // before a cancel is dropped.
  if (!added.value_or(false)) co_return std::vector<std::string>{};
  co_return *ticked;
}

}  // namespace tarvex
