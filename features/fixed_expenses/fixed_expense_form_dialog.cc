// SPDX-License-Identifier: MIT
#include "features/fixed_expenses/fixed_expense_form_dialog.h"

#include <algorithm>
#include <cstdio>

#include <glibmm/datetime.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/switch.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/calendar_names.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "data/database/app_database.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/currency/currency_popover.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/popover/info_icon.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_category_widgets.h"
#include "presentation/currency/currency_equivalence.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/fixed_expenses/fixed_expense_form.h"
#include "presentation/forms/form_validators.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/icons/icon_codes.h"
#include "network/sync/command_result.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"

namespace tarvex {
namespace {

// Creates or corrects a recurring expense in a dialog whose edits are gathered in one
// FixedExpenseForm, form_. Inputs and pickers write to it, and the category, schedule, end date
// and active text are redrawn from it. submit() marks the inputs as touched, asks form_ for errors
// and, if there are none, builds the row that save() writes through the repository; success
// commits the form and closes the dialog with true, failure leaves it open. The coroutines check
// the widget's liveness after waiting, since the form may have gone in the meantime.
const ComponentCss fixedExpenseFormCss("fixed_expense_form", R"(
.fixed-expense-frame { border: 1px solid @outline_variant; border-radius: 8px; padding: 10px 12px; }
.fixed-expense-frame-title { font-weight: 600; color: @on_surface; }
.fixed-expense-field-label { font-size: 12px; color: @on_surface_variant; }
.fixed-expense-hint { color: @on_surface_variant; }
.fixed-expense-error { color: @error; font-size: 12px; }
.fixed-expense-active-on { color: @primary; }
.fixed-expense-active-off { color: @on_surface_variant; }
.schedule-hour-chip { background-color: @primary_container; border-radius: 8px; padding: 2px 6px; }
)");

// Returns a key, not a text: the input's messages turn it into words in the current language. No
// value gives the required key; 0, 0.005 or a negative amount gives "positive"; 0.01 is the
// smallest that passes.
FormValidator<double> fixedExpenseAmountRule() {
  return [](const std::optional<double>& value) -> std::optional<std::string> {
    if (!value) return Validators::requiredKey;
    if (*value < 0.01) return std::string("positive");
    return std::nullopt;
  };
}

// Same keys as the amount's rule, for whole numbers: 0 and below give "positive", 1 passes, and
// there is no upper limit here.
FormValidator<long long> fixedExpenseIntervalRule() {
  return [](const std::optional<long long>& value) -> std::optional<std::string> {
    if (!value) return Validators::requiredKey;
    if (*value < 1) return std::string("positive");
    return std::nullopt;
  };
}


// The label at index i belongs to day i + 1, so the chips built from this list have to start at
// value 1: index 2 is day 3.
std::vector<std::string> weekdayLabels() {
  const std::string locale = currentL10n()->localeName();
  std::vector<std::string> labels;
  for (int day = 1; day <= 7; ++day) labels.push_back(weekdayShortName(day, locale));
  return labels;
}
// As with the weekdays, index 0 holds month 1, and the twelve labels end with month 12 at index
// 11.
std::vector<std::string> monthLabels() {
  const std::string locale = currentL10n()->localeName();
  std::vector<std::string> labels;
  for (int month = 1; month <= 12; ++month) labels.push_back(monthShortName(month, locale));
  return labels;
}

// Pads to two digits, so 8 reads "08:00". The five characters and the closing null fit the eight
// bytes for hours 0 to 23, and snprintf would cut a longer text instead of writing past the end.
std::string hourText(int hour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:00", hour);
  return text;
}

// The label is managed, so the container it is packed into takes care of deleting it.
Gtk::Label* formLabel(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class(cssClass);
  return label;
}

// The form's content without its buttons: footer() hands those out to be placed elsewhere in the
// dialog. Handlers on its own child widgets capture `this` directly; work that runs later goes
// through whileAlive() or scope_, because the form can be closed before it happens.
class FixedExpenseFormBody : public Gtk::Box {
 public:
  // form_ is filled from existing_ and not from the parameter, which has been moved from by then.
  // This works because existing_ is declared before form_, and members are initialised in the
  // order of their declaration.
  FixedExpenseFormBody(ProviderContainer& container, std::optional<FixedExpense> existing, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        container_(container),
        existing_(std::move(existing)),
        dialog_(std::move(dialog)),
        form_(existing_ ? FixedExpenseFormValues::of(*existing_) : FixedExpenseFormValues{}) {
    set_name("fixed-expense-form");
    const auto l10n = currentL10n();

    categoryHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    pack_start(*fieldWithInfo(*categoryHost_, l10n->sCategoria(),
                              l10n->sClasificacionDelGastoFijoEjAlquilerServiciosSeguros(), "fixed-expense-category-info"),
               Gtk::PACK_SHRINK);
    categoryError_ = formLabel(std::string(l10n->sLaCategoriaEsObligatoria()), "fixed-expense-error");
    categoryError_->set_name("fixed-expense-category-error");
    // Keeps the message out of the show_all() at the end of the constructor, which would otherwise
    // show it before anyone has tried to save.
    categoryError_->set_no_show_all(true);
    pack_start(*categoryError_, Gtk::PACK_SHRINK);
    renderCategory();

    description_ = std::make_shared<FormControl<std::string>>(form_.values().description,
                                                              std::vector{Validators::required<std::string>()});
    const ValidationMessages descriptionMessages{
        {Validators::requiredKey, [] { return std::string(currentL10n()->sLaDescripcionEsObligatoria()); }}};
    auto* description = Gtk::make_managed<TarvexTextInput>(
        description_, TarvexTextInputOptions{.name = "fixed-expense-description",
                                             .label = std::string(l10n->sDescripcion()),
                                             .lines = 2,
                                             .messages = descriptionMessages});
    pack_start(*fieldWithInfo(*description, l10n->productDescriptionLabel(),
                              l10n->sDetalleDelGastoFijoApareceEnLosRegistros()),
               Gtk::PACK_SHRINK);
    // The control serves the input and its messages, but submit() builds the row from form_, so
    // each change has to be copied over. A control without a value is stored as empty text.
    watches_ += description_->changes().listen([this](const FormControlChange&) {
      form_.edit().description = description_->value().value_or("");
    });

    // form_ keeps the amount as text and the control keeps it as a number: it is parsed once here
    // and formatted back into form_ on each change further down.
    amount_ = std::make_shared<FormControl<double>>(parseNumberInput(form_.values().amountText),
                                                    std::vector{fixedExpenseAmountRule()});
    const ValidationMessages amountMessages{
        {Validators::requiredKey, [] { return std::string(currentL10n()->sElMontoEsObligatorio()); }},
        {"positive", [] { return std::string(currentL10n()->validationPositive()); }}};
    // What the amount comes to in the other currencies, offered only when there are any.
    currencyButton_ = Gtk::make_managed<Gtk::Button>();
    currencyButton_->set_name("fixed-expense-currency");
    currencyButton_->set_relief(Gtk::RELIEF_NONE);
    auto* exchange = Gtk::make_managed<IconGlyph>(IconCodes::currencyExchange, 20);
    exchange->show();  // the button stays out of show_all(), its glyph with it
    currencyButton_->add(*exchange);
    currencyButton_->set_tooltip_text(std::string(l10n->sVerEquivalenciasEnOtrasMonedas()));
    setAccessibleName(*currencyButton_, std::string(l10n->sVerEquivalenciasEnOtrasMonedas()));
    // Whether the button shows is decided by the two currency listeners below; without this,
    // show_all() would undo their decision.
    currencyButton_->set_no_show_all(true);
    currencyButton_->signal_clicked().connect([this] { showEquivalences(); });
    amountInput_ = Gtk::make_managed<TarvexNumberInput>(
        amount_, TarvexNumberInputOptions{.name = "fixed-expense-amount",
                                          .label = std::string(l10n->sMonto2()),
                                          .prefix = "$",
                                          .leading = currencyButton_,
                                          .buttonsEnabled = false,
                                          .messages = amountMessages});
    pack_start(*fieldWithInfo(*amountInput_, "Monto", l10n->sImporteDelGastoFijoEnLaMonedaBase()), Gtk::PACK_SHRINK);
    // Placed after amountInput_ and currencyButton_ are made, because the callback uses both. The
    // two currency listeners may be called in either order: each works out the button's visibility
    // again from currencies_ and baseCode_ together.
    watches_ += container_.listen(
        baseCurrencyProvider,
        [this](const AsyncValue<std::optional<CurrencyViewModel>>& base) {
          const std::optional<CurrencyViewModel> value = base.hasValue() ? base.value() : std::nullopt;
          baseCode_ = baseCurrencyCode(value);
          // No base currency, or one with an empty symbol, falls back to the dollar sign.
          amountInput_->setPrefix(value && !value->symbol.empty() ? value->symbol : "$");
          currencyButton_->set_visible(hasOtherCurrencies(currencies_, baseCode_));
        },
        {}, true);
    watches_ += container_.listen(
        currenciesStreamProvider,
        [this](const AsyncValue<std::vector<CurrencyViewModel>>& all) {
          // Without a value the list is emptied and not kept, so neither the button nor the popup
          // goes by currencies from before.
          currencies_ = all.hasValue() ? all.value() : std::vector<CurrencyViewModel>{};
          currencyButton_->set_visible(hasOtherCurrencies(currencies_, baseCode_));
        },
        {}, true);
    watches_ += amount_->changes().listen([this](const FormControlChange&) {
      const std::optional<double> value = amount_->value();
      form_.edit().amountText = value ? formatNumberInput(*value) : std::string();
    });

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* frequencyColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    frequencyColumn->pack_start(*formLabel(std::string(l10n->sFrecuencia2()), "fixed-expense-field-label"),
                                Gtk::PACK_SHRINK);
    frequency_ = Gtk::make_managed<Gtk::ComboBoxText>();
    frequency_->set_name("fixed-expense-frequency");
    for (FixedExpenseFrequency f : {FixedExpenseFrequency::daily, FixedExpenseFrequency::weekly,
                                    FixedExpenseFrequency::monthly, FixedExpenseFrequency::annual}) {
      // The id is the enumerator's name, taken from the table by its number, and is the text the
      // change handler turns back into a frequency. The translated label is only for display.
      frequency_->append(std::string(EnumTraits<FixedExpenseFrequency>::names[static_cast<std::size_t>(f)]), label(f));
    }
    // Chosen before the handler is connected. Otherwise this first choice would call
    // renderSchedule() while scheduleHost_ is still null.
    frequency_->set_active_id(std::string(EnumTraits<FixedExpenseFrequency>::names[static_cast<std::size_t>(form_.values().frequency)]));
    frequency_->signal_changed().connect([this] {
      form_.setFrequency(fixedExpenseFrequencyFromDbValue(std::string(frequency_->get_active_id())));
      renderSchedule();
    });
    frequencyColumn->pack_start(*frequency_, Gtk::PACK_SHRINK);
    row->pack_start(*fieldWithInfo(*frequencyColumn, "Frecuencia", l10n->sPeriodicidadConLaQueSeGeneraraElGasto()),
                    Gtk::PACK_EXPAND_WIDGET);
    // Text that gives no number starts the control at 1, and the cast drops a fraction, so 2.5
    // would start as 2.
    interval_ = std::make_shared<FormControl<long long>>(
        static_cast<long long>(parseNumberInput(form_.values().intervalText).value_or(1)),
        std::vector{fixedExpenseIntervalRule()});
    const ValidationMessages intervalMessages{
        {Validators::requiredKey, [] { return std::string(currentL10n()->sElIntervaloEsObligatorio()); }},
        {"positive", [] { return std::string(currentL10n()->validationPositive()); }}};
    auto* interval = Gtk::make_managed<TarvexNumberInput>(
        interval_, TarvexNumberInputOptions{.name = "fixed-expense-interval",
                                            .label = std::string(l10n->sIntervalo()),
                                            .messages = intervalMessages});
    row->pack_start(*fieldWithInfo(*interval, "Intervalo", l10n->sCadaCuantosPeriodosSeRepiteElGastoNdiario()),
                    Gtk::PACK_EXPAND_WIDGET);
    watches_ += interval_->changes().listen([this](const FormControlChange&) {
      const std::optional<long long> value = interval_->value();
      form_.edit().intervalText = value ? std::to_string(*value) : std::string();
    });
    pack_start(*row, Gtk::PACK_SHRINK);

    // The host stays for the form's whole life, and renderSchedule() only exchanges what is
    // inside. It has to be made before the first call below.
    scheduleHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    scheduleHost_->set_name("fixed-expense-schedule");
    pack_start(*scheduleHost_, Gtk::PACK_SHRINK);
    renderSchedule();

    endDate_ = Gtk::make_managed<Gtk::Button>();
    endDate_->set_name("fixed-expense-end-date");
    endDate_->set_relief(Gtk::RELIEF_NONE);
    endDate_->get_style_context()->add_class("fixed-expense-frame");
    endDate_->signal_clicked().connect([this] { pickEndDate(); });
    pack_start(*fieldWithInfo(*endDate_, l10n->sFechaDeFin(), l10n->sFechaLimiteHastaLaQueSeSeguiraGenerando()),
               Gtk::PACK_SHRINK);
    renderEndDate();

    auto* activeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    activeRow->get_style_context()->add_class("fixed-expense-frame");
    activeRow->pack_start(*Gtk::make_managed<IconGlyph>(0xF2C5, 22), Gtk::PACK_SHRINK);
    auto* activeTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* activeTitle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    activeTitle->pack_start(*formLabel(std::string(l10n->sGastoActivo()), "fixed-expense-frame-title"), Gtk::PACK_SHRINK);
    activeTitle->pack_start(*Gtk::make_managed<InfoIcon>(std::string(l10n->sGastoActivo()),
                                                         std::string(l10n->sSiEstaActivoElGastoSeGeneraraAutomaticamente())),
                            Gtk::PACK_SHRINK);
    activeTexts->pack_start(*activeTitle, Gtk::PACK_SHRINK);
    activeStatus_ = formLabel("", "fixed-expense-active-on");
    activeStatus_->set_name("fixed-expense-active-status");
    activeTexts->pack_start(*activeStatus_, Gtk::PACK_SHRINK);
    activeRow->pack_start(*activeTexts, Gtk::PACK_EXPAND_WIDGET);
    active_ = Gtk::make_managed<Gtk::Switch>();
    active_->set_name("fixed-expense-active");
    active_->set_valign(Gtk::ALIGN_CENTER);
    // Set before the handler is connected, so opening the form does not count as an edit of form_;
    // the first status text comes from the direct call to renderActive() below.
    active_->set_active(form_.values().active);
    setAccessibleName(*active_, std::string(l10n->sGastoActivo()));
    active_->property_active().signal_changed().connect([this] {
      form_.edit().active = active_->get_active();
      renderActive();
    });
    activeRow->pack_start(*active_, Gtk::PACK_SHRINK);
    pack_start(*activeRow, Gtk::PACK_SHRINK);
    renderActive();

    // Made here but not packed into this box. Cancel needs only its copy of the dialog handle,
    // while save calls back into the form, so the footer's save button relies on the form being
    // there.
    footer_ = makeDialogFooter(
        {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "fixed-expense-cancel"),
         TarvexDialogAction{.label = std::string(existing_ ? l10n->commonSave() : l10n->commonCreate()),
                            .onPressed = [this] { submit(); },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = existing_ ? IconCodes::save : IconCodes::add,
                            .name = "fixed-expense-save"}});
    show_all();
  }

  Gtk::Widget* footer() { return footer_; }
  // Asked by the unsaved-changes guard when the dialog is about to close. Only what has reached
  // form_ counts, which is one more reason for the controls to copy each change into it.
  bool dirty() const { return form_.dirty(); }

 private:
  // Builds the field and the new-category button again from form_, so the shown name cannot drift
  // from the stored one. The hint text and its style stand in while no category is chosen.
  void renderCategory() {
    clearChildren(*categoryHost_);
    const auto l10n = currentL10n();
    auto* field = Gtk::make_managed<Gtk::Button>();
    field->set_name("fixed-expense-category-field");
    field->set_relief(Gtk::RELIEF_NONE);
    field->get_style_context()->add_class("fixed-expense-frame");
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*formLabel(std::string(l10n->sCategoria2()), "fixed-expense-field-label"), Gtk::PACK_SHRINK);
    const std::string& chosen = form_.values().category;
    auto* value = formLabel(chosen.empty() ? std::string(l10n->sSeleccionarCategoria2()) : chosen,
                            chosen.empty() ? "fixed-expense-hint" : "fixed-expense-frame-title");
    value->set_name("fixed-expense-category-value");
    texts->pack_start(*value, Gtk::PACK_SHRINK);
    inside->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    inside->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::search, 20), Gtk::PACK_SHRINK);
    field->add(*inside);
    field->signal_clicked().connect([this] {
      // The picker answers later, when the form may already be closed; whileAlive() then drops the
      // answer instead of calling into a deleted widget.
      showExpenseCategoryPicker(*this, container_, whileAlive(*this, [this](const ExpenseCategory& category) {
                                  chooseCategory(category.name);
                                }));
    });
    categoryHost_->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
    // A category that has just been created is also chosen, along the same path as one picked from
    // the list.
    auto onCreated = whileAlive(*this, [this](std::string name) { chooseCategory(std::move(name)); });
    categoryHost_->pack_start(*newExpenseCategoryButton("fixed-expense-category-new", *this, container_, std::move(onCreated)),
                              Gtk::PACK_SHRINK);
    categoryHost_->show_all();
  }

  // Choosing the current name again changes nothing and rebuilds nothing. Otherwise form_ is
  // edited first, because both the field and the error message are worked out from it.
  void chooseCategory(std::string name) {
    if (form_.values().category == name) return;
    form_.edit().category = std::move(name);
    renderCategory();
    refreshCategoryError();
  }

  // submitted_ is never set back, so from the first attempt to save the message comes and goes
  // with the category; before that an empty category is not held against the user.
  void refreshCategoryError() { categoryError_->set_visible(submitted_ && form_.values().category.empty()); }

  // A schedule editor's frame: its title, what follows it in the header, and
  // at the right the information icon with `infoTitle` and `info`.
  Gtk::Widget* frame(const std::string& title, const std::string& infoTitle, const std::string& info,
                     Gtk::Widget* trailing = nullptr) {
    // Returned as a plain widget but made as a Gtk::Box, and addHint(), chips() and the hours
    // editor cast it back to one. Changing the type of this outer widget would break those casts.
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->get_style_context()->add_class("fixed-expense-frame");
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    head->pack_start(*formLabel(title, "fixed-expense-frame-title"), Gtk::PACK_EXPAND_WIDGET);
    if (trailing != nullptr) head->pack_start(*trailing, Gtk::PACK_SHRINK);
    auto* icon = Gtk::make_managed<InfoIcon>(infoTitle, info);
    icon->set_name("schedule-info");
    head->pack_start(*icon, Gtk::PACK_SHRINK);
    box->pack_start(*head, Gtk::PACK_SHRINK);
    return box;
  }

  // Takes only a widget made by frame(). The hint is packed last, so where there are chips it has
  // to be added after them to stand below.
  void addHint(Gtk::Widget& frameWidget, const std::string& text) {
    auto* hint = formLabel(text, "fixed-expense-error");
    hint->set_name("schedule-hint");
    static_cast<Gtk::Box&>(frameWidget).pack_start(*hint, Gtk::PACK_SHRINK);
  }

  // The chip at index i stands for firstValue + i: with firstValue 1 the third label is value 3,
  // named prefix + "3". Whether it is on comes from `selected` at the time of building, so a
  // toggle shows only after the editor is built again. Takes only a widget made by frame().
  void chips(Gtk::Widget& frameWidget, const std::vector<std::string>& labels, const std::vector<int>& selected,
             int firstValue, const char* prefix, std::function<void(int)> onToggle) {
    auto* wrap = Gtk::make_managed<WrapRow>(6);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const int value = firstValue + static_cast<int>(i);
      const bool on = std::find(selected.begin(), selected.end(), value) != selected.end();
      auto* chip = Gtk::make_managed<TarvexFilterChip>(labels[i], on, [this, onToggle, value] {
        // After the chip's own signal: the editor it sits in is rebuilt.
        Glib::signal_idle().connect_once(whileAlive(*this, [onToggle, value] { onToggle(value); }));
      });
      chip->set_name(std::string(prefix) + std::to_string(value));
      wrap->add(*chip);
    }
    static_cast<Gtk::Box&>(frameWidget).pack_start(*wrap, Gtk::PACK_SHRINK);
  }

  // One entry point for hours, weekdays, days of the month and months: form_ applies the value to
  // the selection of the current frequency. The days of the annual schedule are a second selection
  // and go through toggleAnnualDay() instead.
  void toggle(int value) {
    form_.toggle(value);
    renderSchedule();
  }

  // Builds the editor for the chosen frequency again from form_. It takes away the widgets in
  // scheduleHost_, so it must not run inside a signal of one of them; chips and remove buttons
  // therefore wait for the idle loop. The frequency list lies outside the host and may call it
  // directly.
  void renderSchedule() {
    clearChildren(*scheduleHost_);
    const auto l10n = currentL10n();
    const std::vector<int> selection = form_.selection();
    // Labels for the monthly and the annual editor, where index 0 is day 1. All 31 days are
    // offered, whatever the months chosen.
    std::vector<std::string> days;
    for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
    switch (form_.values().frequency) {
      case FixedExpenseFrequency::daily: {
        auto* add = Gtk::make_managed<Gtk::Button>();
        add->set_name("schedule-add-hour");
        auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::add, 18), Gtk::PACK_SHRINK);
        content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sAnadirHora())), Gtk::PACK_SHRINK);
        add->add(*content);
        add->set_relief(Gtk::RELIEF_NONE);
        // A day has 24 hours and addHour() leaves out one already listed, so at 24 there is
        // nothing more to add.
        add->set_sensitive(selection.size() < 24);
        add->signal_clicked().connect([this] { scope_.spawn(addHour()); });
        Gtk::Widget* box = frame(std::string(l10n->sHorasDelDia()), std::string(l10n->fixedExpenseHoursTitle()),
                                 std::string(l10n->fixedExpenseHoursInfo()), add);
        if (selection.empty()) {
          addHint(*box, std::string(l10n->sSeleccionaAlMenosUnaHora()));
        } else {
          auto* wrap = Gtk::make_managed<WrapRow>(6);
          for (int hour : selection) {
            auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
            chip->get_style_context()->add_class("schedule-hour-chip");
            chip->set_name("schedule-hour-" + std::to_string(hour));
            chip->pack_start(*Gtk::make_managed<Gtk::Label>(hourText(hour)), Gtk::PACK_SHRINK);
            auto* remove = Gtk::make_managed<Gtk::Button>();
            remove->set_name("schedule-hour-" + std::to_string(hour) + "-remove");
            remove->set_relief(Gtk::RELIEF_NONE);
            remove->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 14));
            setAccessibleName(*remove, hourText(hour));
            // Waits until the click is over, because toggle() clears the chip this button sits in.
            // The hour is in the list, so toggling takes it out.
            remove->signal_clicked().connect([this, hour] {
              Glib::signal_idle().connect_once(whileAlive(*this, [this, hour] { toggle(hour); }));
            });
            chip->pack_start(*remove, Gtk::PACK_SHRINK);
            wrap->add(*chip);
          }
          static_cast<Gtk::Box*>(box)->pack_start(*wrap, Gtk::PACK_SHRINK);
        }
        scheduleHost_->pack_start(*box, Gtk::PACK_SHRINK);
        break;
      }
      case FixedExpenseFrequency::weekly:
      case FixedExpenseFrequency::monthly: {
        // Both frequencies use one row of chips counted from 1 and differ only in title,
        // information and labels: seven weekdays or 31 days.
        const bool weekly = form_.values().frequency == FixedExpenseFrequency::weekly;
        const std::string title(weekly ? l10n->sDiasDeLaSemana() : l10n->sDiasDelMes());
        Gtk::Widget* box = frame(title, title,
                                 std::string(weekly ? l10n->fixedExpenseWeekdaysInfo() : l10n->fixedExpenseDaysOfMonthInfo()));
        chips(*box, weekly ? weekdayLabels() : days, selection, 1, "schedule-chip-", [this](int v) { toggle(v); });
        if (selection.empty()) addHint(*box, std::string(l10n->sSeleccionaAlMenosUno()));
        scheduleHost_->pack_start(*box, Gtk::PACK_SHRINK);
        break;
      }
      case FixedExpenseFrequency::annual: {
        Gtk::Widget* months = frame(std::string(l10n->sMeses()), std::string(l10n->sMeses()),
                                    std::string(l10n->fixedExpenseMonthsInfo()));
        chips(*months, monthLabels(), selection, 1, "schedule-chip-", [this](int v) { toggle(v); });
        if (selection.empty()) addHint(*months, std::string(l10n->sSeleccionaAlMenosUno()));
        scheduleHost_->pack_start(*months, Gtk::PACK_SHRINK);
        // The annual schedule needs two choices, months and days, and each frame shows its own
        // hint while its choice is empty.
        const std::vector<int> annualDays = form_.annualDays();
        Gtk::Widget* dayFrame = frame(std::string(l10n->sDiasDelMes()), std::string(l10n->sDiasDelMes2()),
                                      std::string(l10n->sDiasDelMesEnLosQueSeGenerara()));
        // A prefix of its own keeps the names apart: month 3 is "schedule-chip-3", day 3 is
        // "schedule-day-chip-3".
        chips(*dayFrame, days, annualDays, 1, "schedule-day-chip-", [this](int d) {
          form_.toggleAnnualDay(d);
          renderSchedule();
        });
        if (annualDays.empty()) addHint(*dayFrame, std::string(l10n->sSeleccionaAlMenosUnDia()));
        scheduleHost_->pack_start(*dayFrame, Gtk::PACK_SHRINK);
        break;
      }
    }
    // New GTK 3 widgets start hidden. The constructor's show_all() covers only the first build, so
    // each later one has to show its widgets here.
    scheduleHost_->show_all();
  }

  // Asks for an hour in a dialog of its own and adds it to the list. The spin button is made
  // before the dialog, so that the content and the accept button, built by separate functions,
  // share the same one.
  Task<void> addHour() {
    WidgetLiveness liveness(*this);
    const std::vector<int> selection = form_.selection();
    // Starts from the last hour in the list, or from 8 when there is none: with 6 and 14 listed
    // the dialog opens at 14.
    const int preset = selection.empty() ? 8 : selection.back();
    auto* hourSpin = Gtk::make_managed<Gtk::SpinButton>(Gtk::Adjustment::create(preset, 0, 23, 1, 1), 1, 0);
    auto asking = showResponsiveDialog<int>(
        *this, "Seleccionar hora",
        [hourSpin](const DialogHandle<int>&) -> Gtk::Widget* {
          auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
          body->pack_start(*Gtk::make_managed<Gtk::Label>("Hora"), Gtk::PACK_SHRINK);
          hourSpin->set_name("schedule-hour-spin");
          // Stepping up from 23 goes on to 0, and down from 0 to 23.
          hourSpin->set_wrap(true);
          body->pack_start(*hourSpin, Gtk::PACK_SHRINK);
          body->pack_start(*Gtk::make_managed<Gtk::Label>("Minuto"), Gtk::PACK_SHRINK);
          auto* minutes = Gtk::make_managed<Gtk::SpinButton>(Gtk::Adjustment::create(0, 0, 59, 1, 5), 1, 0);
          body->pack_start(*minutes, Gtk::PACK_SHRINK);
          body->show_all();
          return body;
        },
        std::nullopt,
        [hourSpin](const DialogHandle<int>& dialog) -> Gtk::Widget* {
          const auto l10n = currentL10n();
          return makeDialogFooter(
              {cancelDialogAction([dialog] { dialog.close(); }, "schedule-hour-cancel"),
               TarvexDialogAction{.label = std::string(l10n->commonAccept()),
                                  .onPressed = [dialog, hourSpin] { dialog.close(hourSpin->get_value_as_int()); },
                                  .kind = TarvexDialogActionKind::primary,
                                  .name = "schedule-hour-accept"}});
        },
        DialogSize::small);
    const std::optional<int> hour = co_await std::move(asking);
    // Liveness comes first, since form_ is gone along with the form. No hour means the dialog was
    // closed without accepting, and the list stays as it is.
    if (!liveness.alive() || !hour) co_return;
    // Read again, as the earlier copy dates from before the wait. The check matters because
    // toggle() would remove an hour that is already listed.
    const std::vector<int> now = form_.selection();
    // The minutes are not kept; an hour already listed changes nothing.
    if (std::find(now.begin(), now.end(), *hour) == now.end()) toggle(*hour);
  }

  // Exchanges only what is inside the button. The button and its click handler stay, unlike the
  // category field, which is built again whole.
  void renderEndDate() {
    clearChildren(*endDate_);
    const auto l10n = currentL10n();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*formLabel(std::string(l10n->sFechaDeFinOpcional()), "fixed-expense-frame-title"),
                      Gtk::PACK_SHRINK);
    const std::optional<DateTime>& end = form_.values().endDate;
    auto* value = formLabel(end ? formatShortDate(*end) : std::string(l10n->sSinLimite()), "fixed-expense-hint");
    value->set_name("fixed-expense-end-date-value");
    texts->pack_start(*value, Gtk::PACK_SHRINK);
    content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::dateRange, 20), Gtk::PACK_SHRINK);
    endDate_->add(*content);
    endDate_->show_all();
  }

  void pickEndDate() { scope_.spawn(askEndDate()); }

  // Opens the calendar at the current end date, or today if there is none, then stores the answer
  // in form_ and redraws the button. Both dialog buttons answer with a number, so one result type
  // covers a day and "no limit".
  Task<void> askEndDate() {
    WidgetLiveness liveness(*this);
    auto* calendar = Gtk::make_managed<Gtk::Calendar>();
    calendar->set_name("fixed-expense-end-calendar");
    const LocalDay start = localDayOf(form_.values().endDate.value_or(DateTime::now()));
    // Gtk::Calendar counts months from 0 and LocalDay from 1, hence the minus here and the plus
    // when the date is read back: March is passed as 2. The day is selected once its month is
    // showing.
    calendar->select_month(static_cast<guint>(start.month - 1), static_cast<guint>(start.year));
    calendar->select_day(static_cast<guint>(start.day));
    // The day as year × 10000 + month × 100 + day; 0 or none: no end date.
    auto asking = showResponsiveDialog<int>(
        *this, std::string(currentL10n()->sFechaDeFin()),
        [calendar](const DialogHandle<int>&) -> Gtk::Widget* { return calendar; }, std::nullopt,
        [calendar](const DialogHandle<int>& dialog) -> Gtk::Widget* {
          const auto l10n = currentL10n();
          return makeDialogFooter(
              {TarvexDialogAction{.label = std::string(l10n->sSinLimite()),
                                  .onPressed = [dialog] { dialog.close(0); },
                                  .kind = TarvexDialogActionKind::secondary,
                                  .name = "fixed-expense-end-clear"},
               TarvexDialogAction{.label = std::string(l10n->commonAccept()),
                                  .onPressed =
                                      [dialog, calendar] {
                                        guint year = 0, month = 0, day = 0;
                                        calendar->get_date(year, month, day);
                                        // 5 March 2025 is read as 2025, 2 and 5 and becomes
                                        // 20250000 + 300 + 5 = 20250305. Four-digit years stay
                                        // well within an int.
                                        dialog.close(static_cast<int>(year * 10000 + (month + 1) * 100 + day));
                                      },
                                  .kind = TarvexDialogActionKind::primary,
                                  .name = "fixed-expense-end-accept"}});
        },
        DialogSize::small);
    const std::optional<int> picked = co_await std::move(asking);
    if (!liveness.alive()) co_return;
    // Closing without a day clears the end date; a day is its 00:00.
    if (picked.value_or(0) > 0) {
      // Takes the number apart again: 20250305 / 10000 is 2025, 20250305 / 100 % 100 is 3 and
      // 20250305 % 100 is 5.
      form_.edit().endDate = localMoment(LocalDay{*picked / 10000, *picked / 100 % 100, *picked % 100});
    } else {
      form_.edit().endDate = std::nullopt;
    }
    renderEndDate();
  }

  // Does nothing without an amount above zero, as there is nothing to convert. The popup gets the
  // currencies and base code known at the click, and a later call replaces the entry kept in
  // equivalences_.
  void showEquivalences() {
    const std::optional<double> amount = amount_->value();
    if (!amount || *amount <= 0) return;
    equivalences_ = CurrencyPopup::show(baseCode_, *amountInput_, currencies_, *amount);
  }

  // Text and colour both follow form_. The opposite class is removed first because style classes
  // add up, and the label is created with the "on" class even for a paused expense.
  void renderActive() {
    const auto l10n = currentL10n();
    const bool on = form_.values().active;
    activeStatus_->set_text(std::string(on ? l10n->sElGastoEstaActivoYSeGeneraraAutomaticamente()
                                           : l10n->sElGastoEstaPausadoYNoSeGenerara()));
    auto style = activeStatus_->get_style_context();
    style->remove_class(on ? "fixed-expense-active-off" : "fixed-expense-active-on");
    style->add_class(on ? "fixed-expense-active-on" : "fixed-expense-active-off");
  }

  // Marks each control as touched so that its message shows even where the user never typed, then
  // lets form_ decide. While a save is running further clicks are ignored, which keeps one form
  // from being written twice.
  void submit() {
    if (saving_) return;
    submitted_ = true;
    description_->markAsTouched();
    amount_->markAsTouched();
    interval_->markAsTouched();
    refreshCategoryError();
    // Goes by the form's own errors and not by the validators of the controls, which don't cover
    // the category. The dialog stays open with the messages showing.
    if (form_.errors(*currentL10n()).any()) return;
    const std::optional<UserViewModel> user = container_.read(authProvider);
    const RowStamps& stamps = container_.read(databaseProvider)->stamps();
    // Built before the save starts and handed over by value, so edits made while it is being
    // written don't change what is sent.
    const FixedExpense row = form_.row(existing_, user ? user->id : std::string(), stamps.newId(), stamps.now());
    // Set before the coroutine is spawned: if save() finished at once, setting it afterwards would
    // leave the form locked.
    saving_ = true;
    scope_.spawn(save(row));
  }

  // Writes the row and closes the dialog, or shows the failure and leaves the input in place. The
  // row is a value parameter, so the coroutine keeps it across the wait after submit() has
  // returned.
  Task<void> save(FixedExpense row) {
    WidgetLiveness liveness(*this);
    try {
      auto repository = container_.read(fixedExpenseRepositoryProvider);
      auto writing = existing_ ? repository->update(row) : repository->create(row);
      // Turns a refused result into an exception, so that a refusal and an error thrown on the way
      // both end in the catch below.
      throwIfFailed(co_await std::move(writing));
      if (liveness.mounted() != nullptr) {
        // Committed before closing, because the guard asks dirty() and the values just saved
        // should no longer count as unsaved.
        form_.commit();
        dialog_.close(true);
      }
    } catch (...) {
      showStepFailure(liveness);
    }
    // Reached after success and failure alike, so a failed save can be tried again. If the form is
    // gone, so is saving_, and it must not be written.
    if (liveness.alive()) saving_ = false;
  }

  ProviderContainer& container_;
  // No value means a new expense; this picks the button's label and icon, and create or update in
  // save(). Has to stay declared before form_.
  std::optional<FixedExpense> existing_;
  DialogHandle<bool> dialog_;
  FixedExpenseForm form_;
  std::shared_ptr<FormControl<std::string>> description_;
  std::shared_ptr<FormControl<double>> amount_;
  std::shared_ptr<FormControl<long long>> interval_;
  TarvexNumberInput* amountInput_ = nullptr;
  Gtk::Button* currencyButton_ = nullptr;
  // Holds until the base currency provider has answered, so the popup and the button's check have
  // a code to work with from the start.
  std::string baseCode_ = kFallbackBaseCode;
  std::vector<CurrencyViewModel> currencies_;
  std::shared_ptr<CurrencyPopoverEntry> equivalences_;
  Gtk::Box* categoryHost_ = nullptr;
  Gtk::Label* categoryError_ = nullptr;
  Gtk::ComboBoxText* frequency_ = nullptr;
  Gtk::Box* scheduleHost_ = nullptr;
  Gtk::Button* endDate_ = nullptr;
  Gtk::Switch* active_ = nullptr;
  Gtk::Label* activeStatus_ = nullptr;
  Gtk::Widget* footer_ = nullptr;
  bool submitted_ = false;
  bool saving_ = false;
  // Declared last so that they are destroyed first: the subscriptions and the running coroutines
  // go before the form and controls that their callbacks use.
  SubscriptionBag watches_;
  AsyncScope scope_;
};

}  // namespace

// Decides between the two titles while `existing` is still whole, as the builder below moves it
// into the form. The dialog's result is not used here.
void showFixedExpenseFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                std::optional<FixedExpense> existing) {
  const auto l10n = currentL10n();
  const std::string title(existing ? l10n->sEditarGastoFijo() : l10n->sNuevoGastoFijo());
  // The builder captures the locals by reference and moves `existing` out, so it has to run just
  // once and before this function returns.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<FixedExpenseFormBody>(container, std::move(existing), handle);
    // The guard may ask after the form has been deleted, so it carries this liveness and checks it
    // before touching `body`; a form that is gone has nothing unsaved.
    WidgetLiveness alive(*body);
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body, alive] { return alive.alive() && body->dirty(); },
                                                         *body);
    // The guard wraps only the form, and the footer is passed separately, so the buttons are not
    // part of the guarded content.
    return makeResponsiveDialog(title, std::string(l10n->sGastoRecurrenteQueSeGeneraraAutomaticamente()), *guard,
                                body->footer(), DialogSize::large, true);
  });
}

}  // namespace tarvex
