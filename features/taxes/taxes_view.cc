// SPDX-License-Identifier: MIT
#include "features/taxes/taxes_view.h"

#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/clipboard/copyable_id.h"
#include "features/common/color/tarvex_color_picker.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/dialogs/deletion_confirmation.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/forms/record_form.h"
#include "features/common/forms/active_switch_row.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/icons/look_pickers.h"
#include "features/common/icons/tarvex_icon_picker.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/card_list_parts.h"
#include "features/common/popover/field_with_info.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/taxes/tax_form_rules.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/taxes/tax_providers.h"

namespace tarvex {
namespace {

// Shows the taxes from a provider's stream as cards with a summary, and opens the dialogs that
// create, edit, inspect and delete them. A press on a card opens its details, and the form is
// reached from there or from the card's menu. The form keeps typed text in form controls and the
// other choices in a draft; saving joins the two, checks the rules and then writes. A toggle is
// written at once, while a deletion goes through a confirmation. Card actions work on copies,
// since the cards are made anew from the lists the stream brings.
const ComponentCss taxesCss("taxes", R"(
.tax-date-none { color: @text_secondary; }
)");

constexpr int kDefaultTaxIconCode = 984391;  // 0xF0547
constexpr Argb kDefaultTaxColour = 0xFF1976D2u;

// The tax's colour, or none for the theme's primary colour.
std::optional<Argb> taxColour(const Tax& tax) {
  // The unset case is passed on instead of a default, so that the drawing code can follow the
  // theme; the form, in contrast, starts from kDefaultTaxColour.
  return tax.colorValue ? std::optional(static_cast<Argb>(*tax.colorValue)) : std::nullopt;
}

// A tax without an icon of its own is drawn with the one the form would offer for it.
int taxIcon(const Tax& tax) { return static_cast<int>(tax.iconCode.value_or(kDefaultTaxIconCode)); }

// The name is for the cards, where it contains the tax's id; the details dialog leaves it out.
Gtk::Widget* taxStatusBadge(bool active, const std::string& name = {}) {
  const auto l10n = currentL10n();
  return activeStatusChip(active, std::string(l10n->sActivo()), std::string(l10n->sInactivo()), name);
}

// A read-only date field: the day, or its placeholder, and a calendar in a
// pop-over; a picked day is 00:00 local of that day.
class TaxDateField : public Gtk::Button {
 public:
  // Builds the field and its pop-over once. The inner widgets take their names from `name`:
  // "tax-form-start" gives "tax-form-start-text", "-calendar" and "-choose". onPicked runs for
  // picks, not for the initial date.
  TaxDateField(std::string name, std::string label, std::string placeholder, int icon, std::optional<DateTime> date,
               std::function<void(DateTime)> onPicked)
      : placeholder_(std::move(placeholder)), date_(date), onPicked_(std::move(onPicked)) {
    set_name(name);
    set_relief(Gtk::RELIEF_NONE);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->pack_start(*cardListLabel(label, kListMutedClass), Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    text_ = cardListLabel("", nullptr, name + "-text");
    line->pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
    line->pack_end(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    box->pack_start(*line, Gtk::PACK_SHRINK);
    add(*box);
    // The button holds a box and not a plain text, so its accessible name is set explicitly from
    // the caption.
    setAccessibleName(*this, label);
    showDate();

    popover_ = Gtk::make_managed<Gtk::Popover>(*this);
    auto* picker = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    picker->set_border_width(8);
    calendar_ = Gtk::make_managed<Gtk::Calendar>();
    calendar_->set_name(name + "-calendar");
    picker->pack_start(*calendar_, Gtk::PACK_SHRINK);
    auto* choose = Gtk::make_managed<Gtk::Button>(std::string(currentL10n()->commonAccept()));
    choose->set_name(name + "-choose");
    choose->get_style_context()->add_class("suggested-action");
    // A single click in the calendar just moves its selection. A day is taken by this button or by
    // a double click; closing the pop-over in another way leaves the date as it was.
    choose->signal_clicked().connect([this] { pick(); });
    calendar_->signal_day_selected_double_click().connect([this] { pick(); });
    picker->pack_start(*choose, Gtk::PACK_SHRINK);
    picker->show_all();
    popover_->add(*picker);
    // Each opening puts the calendar back on the stored day, or on today when there is none, so a
    // selection that wasn't accepted is forgotten.
    signal_clicked().connect([this] {
      const CalendarDay day = calendarDayOf(date_.value_or(DateTime::now()));
      // Gtk::Calendar counts months from 0 and CalendarDay from 1: March goes in as 2, and pick()
      // adds the 1 again. The month is chosen before the day, so that a day such as 31 is set in
      // its own month and not in the one shown before.
      calendar_->select_month(static_cast<guint>(day.month - 1), static_cast<guint>(day.year));
      calendar_->select_day(static_cast<guint>(day.day));
      popover_->popup();
    });
  }

 private:
  // Takes the calendar's selection as the new date, shows it and reports it.
  void pick() {
    guint year = 0, month = 0, day = 0;
    calendar_->get_date(year, month, day);
    CalendarDay chosen{static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day)};
    // Holds the day between 1 January 2000 and 1 January 2100, both included: 31 December 1999
    // becomes 1 January 2000, and 15 June 2100 becomes 1 January 2100.
    chosen = std::clamp(chosen, CalendarDay{2000, 1, 1}, CalendarDay{2100, 1, 1});
    popover_->popdown();
    // Stored first, because showDate() reads date_, and the callback then gets the same value that
    // is on display.
    date_ = startOfCalendarDay(chosen);
    showDate();
    onPicked_(*date_);
  }
  // Draws either the day or the placeholder. The class is taken off again for a real day, so that
  // it doesn't keep the placeholder's muted colour.
  void showDate() {
    text_->set_text(date_ ? taxDateText(*date_) : placeholder_);
    if (date_) text_->get_style_context()->remove_class("tax-date-none");
    else text_->get_style_context()->add_class("tax-date-none");
  }

  std::string placeholder_;
  // Empty means no limit on this side, which the placeholder puts into words.
  std::optional<DateTime> date_;
  std::function<void(DateTime)> onPicked_;
  Gtk::Label* text_ = nullptr;
  Gtk::Popover* popover_ = nullptr;
  Gtk::Calendar* calendar_ = nullptr;
};

// The form for a new tax or an existing one. Name, rate and note live in the form controls; dates,
// icon, colour and the active flag live in draft_. The draft's own text fields aren't kept up to
// date while typing: save() fills them in a copy.
class TaxForm : public RecordForm<Tax> {
 public:
  // Fills the draft and the controls before any widget is built, since the widgets take their
  // first values from them. A new tax starts active, without dates, with the default icon and
  // colour and a rate of "0.00".
  TaxForm(ProviderContainer& container, std::optional<Tax> existing, DialogHandle<bool> dialog)
      : RecordForm(container, std::move(existing), std::move(dialog), "tax-form") {
    const auto l10n = currentL10n();
    draft_.isActive = existing_ ? existing_->isActive : true;
    draft_.startDate = existing_ ? existing_->startDate : std::nullopt;
    draft_.endDate = existing_ ? existing_->endDate : std::nullopt;
    // From here on the draft has an icon and a colour even if the stored tax has none; the pickers
    // below dereference both without a check.
    draft_.iconCode = existing_ && existing_->iconCode ? *existing_->iconCode : kDefaultTaxIconCode;
    // Kept in 64 bits: 0xFF1976D2 is 4279858898, more than the 2147483647 that a signed 32-bit
    // integer can hold.
    draft_.colorValue = existing_ && existing_->colorValue ? *existing_->colorValue : std::int64_t{kDefaultTaxColour};
    name_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->name : std::string());
    rate_ = std::make_shared<FormControl<std::string>>(existing_ ? taxRateFieldText(existing_->rate) : "0.00");
    note_ = std::make_shared<FormControl<std::string>>(existing_ ? existing_->note.value_or("") : std::string());
    form_ = std::make_shared<FormGroup>();
    form_->add("name", name_);
    form_->add("rate", rate_);
    form_->add("note", note_);
    // The tracker is built on the form group, so it covers the three text controls. The dates, the
    // pickers and the switch aren't in the group, so their callbacks call mark() themselves; a new
    // field outside the group has to do the same.
    tracker_ = DirtyTracker::forForm(form_);

    auto* name = Gtk::make_managed<TarvexTextInput>(
        name_, TarvexTextInputOptions{.name = "tax-form-name", .label = std::string(l10n->sNombre()),
                                      .autofocus = !existing_});
    name->entry()->set_placeholder_text(std::string(l10n->sEjIvaPropinaRetencion()));
    pack_start(*fieldWithInfo(*name, l10n->sNombre2(), l10n->sElNombreIdentificaElImpuestoOCargoEjemplos()),
               Gtk::PACK_SHRINK);
    auto* rate = Gtk::make_managed<TarvexTextInput>(
        rate_, TarvexTextInputOptions{.name = "tax-form-rate", .label = std::string(l10n->sTasa())});
    rate->entry()->set_placeholder_text(std::string(l10n->sEj181055()));
    rate->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    // Set before the listener is connected, so that the first edit is filtered against the text
    // the field opened with.
    lastRate_ = rate_->value().value_or("");
    // Digits and at most one point; no sign, no comma.
    rateFilter_ = rate_->changes().listen([this](const FormControlChange& change) {
      // Other kinds of change to the control leave the text alone and need no filtering.
      if (change != FormControlChange::value) return;
      const std::string next = rate_->value().value_or("");
      const NumberInputText filtered = filterNumberInput(lastRate_, next, next.size(), 12);
      // Remembered before the corrected text is written back. That write triggers this listener
      // again, and it then compares the accepted text with itself.
      lastRate_ = filtered.text;
      // The correction waits for the main loop to be idle, so the control isn't changed from
      // inside its own change notification. The text is captured by value, and whileAlive ties the
      // call to the form, which may be closed before it runs. Text that needed no correction isn't
      // written back, and that ends the cycle.
      if (filtered.text != next)
        Glib::signal_idle().connect_once(whileAlive(*this, [this, text = filtered.text] { rate_->setValue(text); }));
    });
    pack_start(*fieldWithInfo(*rate, l10n->sTasa2(), l10n->sElPorcentajeQueSeAplicaAlSubtotalDel()), Gtk::PACK_SHRINK);
    // The field holds its own copy of the date; the callback carries each pick into the draft,
    // which is what gets saved.
    auto* start = Gtk::make_managed<TaxDateField>(
        "tax-form-start", std::string(l10n->sFechaDeInicio()), std::string(l10n->sSinFechaInmediato()),
        IconCodes::calendarToday, draft_.startDate, [this](DateTime day) {
          draft_.startDate = day;
          tracker_->mark();
        });
    pack_start(*fieldWithInfo(*start, l10n->sFechaDeInicio(), l10n->sFechaDesdeLaQueElImpuestoEmpiezaA()),
               Gtk::PACK_SHRINK);
    auto* end = Gtk::make_managed<TaxDateField>(
        "tax-form-end", std::string(l10n->sFechaDeFin()), std::string(l10n->sSinFechaIndefinido()), IconCodes::event,
        draft_.endDate, [this](DateTime day) {
          draft_.endDate = day;
          tracker_->mark();
        });
    pack_start(*fieldWithInfo(*end, l10n->sFechaDeFin(), l10n->sFechaHastaLaQueElImpuestoDejaDe()), Gtk::PACK_SHRINK);
    auto* note = Gtk::make_managed<TarvexTextInput>(
        note_, TarvexTextInputOptions{.name = "tax-form-note", .label = std::string(l10n->sNota()), .lines = 2});
    pack_start(*fieldWithInfo(*note, l10n->sNota(), l10n->sDetallesOExplicacionDelImpuestoApareceEnLa()),
               Gtk::PACK_SHRINK);
    // The pickers start from the draft's values and write back into it, so the draft is current at
    // any moment.
    const LookPickers look = makeLookPickers(
        static_cast<int>(*draft_.iconCode), static_cast<Argb>(*draft_.colorValue),
        [this](int code) {
          draft_.iconCode = code;
          tracker_->mark();
        },
        [this](Argb colour) {
          draft_.colorValue = std::int64_t{colour};
          tracker_->mark();
        });
    pack_start(*fieldWithInfo(*look.icons, l10n->commonIcon(), l10n->sIconoVisualQueRepresentaElImpuestoSeMuestra()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*look.colours, l10n->commonColor(), l10n->sColorDistintivoDelImpuestoAyudaADiferenciarVisualmente()),
               Gtk::PACK_SHRINK);
    pack_start(*fieldWithInfo(*activeBox(), l10n->sImpuestoActivo(), l10n->sLosImpuestosActivosSeAplicanEnElCarrito()),
               Gtk::PACK_SHRINK);
    // The save runs on the form's own scope, so it is bound to the form and not to the page behind
    // the dialog.
    footer_ = makeFormFooter("tax-form", existing_.has_value(), dialog_, [this] { scope_.spawn(save()); });
  }

 private:
  // Builds the active switch from draft_, so the draft has to be filled before this is called;
  // each change goes back into it.
  Gtk::Widget* activeBox() {
    const auto l10n = currentL10n();
    return Gtk::make_managed<ActiveSwitchRow>(ActiveSwitchRow::Options{
        .name = "tax-form-active",
        .title = std::string(l10n->sImpuestoActivo()),
        .activeText = std::string(l10n->sElImpuestoEstaVisibleYDisponible()),
        .pausedText = std::string(l10n->sElImpuestoEstaPausadoYNoSeAplicara()),
        .active = draft_.isActive,
        .onChanged =
            [this](bool active) {
              draft_.isActive = active;
              tracker_->mark();
            }});
  }

  Task<void> save() {
    // saving_ is handed to saveThenClose below; while it is set, another press of Save returns
    // here and doesn't start a second write.
    if (saving_) co_return;
    // Works on a copy, so that changes made in the form during the write don't reach the tax being
    // saved. The controls' texts are put in here; a control without a value counts as empty text.
    TaxDraft draft = draft_;
    draft.name = name_->value().value_or("");
    draft.rateText = rate_->value().value_or("");
    draft.note = note_->value().value_or("");
    // The rules' refusals are the dialog's snack bars; nothing is written.
    if (const auto error = taxFormError(draft)) {
      showTarvexSnackbar(*this, taxFormErrorText(*currentL10n(), *error), SnackbarVariant::error);
      co_return;
    }
    // Refused too: the dialog stays open with what was typed.
    auto saving = saveThenClose(
        *this, [this, draft]() mutable { return saveTax(container_, existing_, std::move(draft)); }, tracker_, dialog_,
        saving_);
    // The lambda is mutable because it moves its copy of the draft into saveTax, so that copy is
    // good for one call. existing_ goes along to tell an edit from a new tax.
    co_await std::move(saving);
  }

  TaxDraft draft_;
  std::shared_ptr<FormControl<std::string>> name_;
  std::shared_ptr<FormControl<std::string>> rate_;
  std::shared_ptr<FormControl<std::string>> note_;
  std::shared_ptr<FormGroup> form_;
  // Declared after rate_, so the subscription is destroyed before the control it listens to.
  Subscription rateFilter_;
  // The last rate text that passed the filter, given to it as the previous text at the next edit.
  std::string lastRate_;
  bool saving_ = false;
  // The last member and so the first to be destroyed, while the draft, the controls and saving_
  // still exist for a save that is under way.
  AsyncScope scope_;
};

}  // namespace

// Hands the page's fixed texts and the create action to the base class, then subscribes to the
// list. onCreate captures `this` before the view is complete, which holds because it isn't called
// until the button is pressed.
TaxesView::TaxesView(ProviderContainer& container)
    : CardListPage(Options{.name = "taxes",
                           .errorTitle = std::string(currentL10n()->sErrorAlCargarImpuestos()),
                           .empty = {.icon = IconCodes::percent,
                                     .title = std::string(currentL10n()->sNoHayImpuestosConfigurados()),
                                     .message = std::string(currentL10n()->sAgregaTuPrimerImpuestoParaEmpezar())},
                           .createIcon = IconCodes::add,
                           .createLabel = std::string(currentL10n()->sNuevoImpuesto()),
                           .createName = "taxes_create",
                           .onCreate = [this] { showTaxDialog(std::nullopt); }}),
      container_(container) {
  taxesWatch_ = container_.listen(
      taxesStreamProvider,
      [this](const AsyncValue<std::vector<Tax>>& taxes) {
        // One call covers both parts: the first callback makes the card for a tax, the second the
        // summary for the whole list.
        render(taxes, [this](const Tax& tax) { return makeCard(tax); },
               [this](const std::vector<Tax>& listed) { renderSummary(listed); });
      },
      {}, true);
}

// Ends the liveness while the view is still whole: the members and the CardListPage base are
// destroyed after this body, and an action such as toggleActive() may still be waiting with a
// liveness object of its own.
TaxesView::~TaxesView() { WidgetLiveness(*this).end(); }

// Rewrites the summary from the full list: the number of taxes, how many are active and paused,
// and the summed rate of the active ones.
void TaxesView::renderSummary(const std::vector<Tax>& taxes) {
  const auto l10n = currentL10n();
  const auto active = std::count_if(taxes.begin(), taxes.end(), [](const Tax& tax) { return tax.isActive; });
  // Emptied before the rows are added; without that, each new list would add its rows below the
  // old ones.
  Gtk::Box& summary = clearedSummary();
  addSummaryRow(summary, IconCodes::percent, std::string(l10n->sImpuesto()), std::to_string(taxes.size()),
                "taxes-summary-count");
  addSummaryRow(summary, IconCodes::checkCircle, std::string(l10n->sActivos()), std::to_string(active),
                "taxes-summary-active");
  // Counted by subtraction, so active and paused add up to the total: 5 taxes with 3 active give 2
  // paused. The cast keeps the subtraction signed, as size() is unsigned.
  addSummaryRow(summary, IconCodes::pause, std::string(l10n->sPausados()),
                std::to_string(static_cast<long>(taxes.size()) - active), "taxes-summary-paused");
  summary.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addSummaryRow(summary, IconCodes::attachMoney, std::string(l10n->sTasaDeImpuesto()),
                taxRateText(activeTaxRateSum(taxes)), "taxes-summary-rate");
  showSummary();
}

// Builds the card for one tax. The tax's id is part of the widget names, so that cards with equal
// tax names can be told apart. The callbacks capture the tax by value, because the reference
// belongs to a list that may be replaced while the card is on screen.
Gtk::Widget* TaxesView::makeCard(const Tax& tax) {
  const auto l10n = currentL10n();
  Gtk::Box* line = nullptr;
  // `line` comes back filled: it is the row inside the card that the icon, the texts and the menu
  // are packed into.
  auto* card = clickableCard("tax-" + tax.id, [this, tax] { showDetails(tax); }, line);
  line->pack_start(*colourIconCircle(taxIcon(tax), taxColour(tax), 40), Gtk::PACK_SHRINK);
  Gtk::Box* texts = cardTexts(tax.name, {taxStatusBadge(tax.isActive, "tax-status-" + tax.id)});
  addCardLine(*texts, taxRateText(tax.rate), kListMutedClass, "tax-rate-" + tax.id);
  // One date is enough for this line; a tax without either gets none, and an empty note is left
  // out in the same way.
  if (tax.startDate || tax.endDate)
    addCardLine(*texts, taxDateRangeText(*l10n, tax.startDate, tax.endDate, true), kListMutedClass,
                "tax-dates-" + tax.id);
  if (tax.note && !tax.note->empty()) addCardLine(*texts, *tax.note, kListNoteClass, "tax-note-" + tax.id);
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  line->pack_start(*editToggleDeleteMenu(
                       "tax", tax.id, tax.name, tax.isActive, [this, tax] { showTaxDialog(tax); },
                       [this, tax] { scope_.spawn(toggleActive(tax)); }, [this, tax] { confirmDelete(tax); }),
                   Gtk::PACK_SHRINK);
  return card;
}

// Takes the tax by value, so that the coroutine's frame has its own copy even if the card that
// started it is replaced during the write. A failure goes to showStepFailure with the liveness
// object, not the view itself, as the view may be gone by then; success shows no message here.
Task<void> TaxesView::toggleActive(Tax tax) {
  WidgetLiveness liveness(*this);
  try {
    auto writing = toggleTaxActive(container_, std::move(tax));
    co_await std::move(writing);
  } catch (...) {
    showStepFailure(liveness);
  }
}

// Without a tax the form creates one, with a tax it edits it. The same optional chooses the title
// and the subtitle and is passed on to TaxForm, so the wording and the action can't disagree.
void TaxesView::showTaxDialog(std::optional<Tax> tax) {
  const auto l10n = currentL10n();
  const bool editing = tax.has_value();
  showFormDialog<TaxForm>(
      *this, std::string(editing ? l10n->sEditarImpuesto() : l10n->sNuevoImpuesto()),
      std::string(editing ? l10n->sModificaLosDatosDelImpuesto() : l10n->sDefineUnNuevoImpuestoOCargoParaEl()),
      container_, tax);
}

// Shows one tax read-only, with a way on to the form. The body callback captures by reference and
// so has to run before this method returns; the edit callback runs later, on a press, and
// therefore has its own copy of the tax.
void TaxesView::showDetails(const Tax& tax) {
  const auto l10n = currentL10n();
  showDetailsDialog(
      *this, "tax-details", tax.name, std::string(l10n->sDetalleDelImpuesto()),
      [&](Gtk::Box& body) {
        body.pack_start(*colourBand(taxIcon(tax), taxColour(tax), tax.name), Gtk::PACK_SHRINK);
        DetailRows rows(body);
        rows.add(IconCodes::labelTag, "ID", *Gtk::make_managed<CopyableId>(tax.id));
        rows.add(IconCodes::info, std::string(l10n->sNombre2()), *DetailRows::value(tax.name, "tax-details-name"));
        rows.add(IconCodes::percent, std::string(l10n->sTasa2()),
                 *DetailRows::value(taxRateText(tax.rate), "tax-details-rate"));
        rows.add(IconCodes::checkCircle, std::string(l10n->productStatus()), *taxStatusBadge(tax.isActive));
        rows.add(IconCodes::dateRange, std::string(l10n->sVigencia()),
                 *DetailRows::value(taxDateRangeText(*l10n, tax.startDate, tax.endDate), "tax-details-validity"));
        // The row is left out for a missing note and for an empty one, as on the card.
        if (tax.note && !tax.note->empty())
          rows.add(IconCodes::notes, std::string(l10n->sNota()), *DetailRows::value(*tax.note, "tax-details-note"));
      },
      [this, tax] { showTaxDialog(tax); });
}

// The delete callback captures the container's address and the id, not the view or the tax, so it
// doesn't depend on the card or its list still being there once the answer comes. The container
// has to outlive it.
void TaxesView::confirmDelete(const Tax& tax) {
  ProviderContainer* owner = &container_;
  const std::string id = tax.id;
  confirmDeletion(*this, scope_, std::string(currentL10n()->sEliminarImpuesto()), currentL10n()->sEliminarArg0(tax.name),
                  [owner, id] { return deleteTax(*owner, id); });
}

}  // namespace tarvex
