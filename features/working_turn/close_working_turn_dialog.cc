// SPDX-License-Identifier: MIT
#include "features/working_turn/close_working_turn_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/stack.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/working_turn/turn_dialog_submit.h"
#include "features/common/theme/component_css.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/form_validators.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/working_turn/cash_reconciliation.h"
#include "presentation/working_turn/close_turn_report.h"
#include "presentation/working_turn/current_working_turn.h"
#include "repositories/settings/app_settings_stream_provider.h"

namespace tarvex {
namespace {

// Shows a turn's sales figures, compares the counted cash with the expected amount and closes the
// turn. Three sources feed the body: the report gives the figures and expectedCash_, the settings
// give tolerance_, and the form gives the declared amount. A new value from any of them leads to
// showReconciliation, which works from the stored state, so they may arrive in any order.
// Submitting checks the form again and passes the closeTurn call to finishTurnDialog. The body
// also builds the footer, which show places in the dialog frame, outside the body.
const ComponentCss closeTurnCss("close-turn", R"(
.turn-section-heading { color: @primary; font-weight: 700; }
.turn-metric-card { border: 1px solid @outline_variant; border-radius: 12px; padding: 12px; }
.turn-details-box { border: 1px solid @outline_variant; border-radius: 12px; padding: 12px; }
.turn-reconciliation-card { background-color: alpha(@primary, 0.06); border-radius: 12px; padding: 12px; }
.turn-hint { color: @on_surface_variant; font-size: 12px; }
.reconciliation-within { color: @tertiary; }
.reconciliation-outside { color: @error; }
.turn-emphasised { font-weight: 700; }
label.turn-reconciliation-pill { border-radius: 16px; padding: 4px 12px; font-weight: 600; }
label.turn-reconciliation-pill.reconciliation-within { background-color: alpha(@tertiary, 0.12); }
label.turn-reconciliation-pill.reconciliation-outside { background-color: alpha(@error, 0.12); }
)");

// The label is managed, so the caller must pack it. It wraps, letting long text grow downwards;
// metricCard turns that off for its titles. A null cssClass adds no class.
Gtk::Label* plainLabel(const std::string& text, const char* cssClass = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  return label;
}

Gtk::Box* sectionHeading(int icon, const std::string& title) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->get_style_context()->add_class("turn-section-heading");
  row->pack_start(*Gtk::make_managed<IconGlyph>(icon, 20), Gtk::PACK_SHRINK);
  auto* label = plainLabel(title, "title-medium");
  row->pack_start(*label, Gtk::PACK_SHRINK);
  return row;
}

// A label and an amount on one row.
struct AmountRow {
  // These pointers do not own the widgets: a container does, once box has been packed. They are
  // kept so that amounts, and for the difference row also the text, can be changed in place later.
  Gtk::Box* box = nullptr;
  Gtk::Label* label = nullptr;
  CurrencyText* amount = nullptr;
};

// The amount starts at zero and the caller fills it in. Its widget name comes from the row's name,
// so "close-turn-returns" gives "close-turn-returns-amount".
AmountRow amountRow(ProviderContainer& container, const std::string& name, const std::string& label, bool emphasised) {
  AmountRow row;
  row.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row.box->set_name(name);
  row.label = plainLabel(label, emphasised ? "label-large" : "body-medium");
  if (emphasised) row.label->get_style_context()->add_class("turn-emphasised");
  row.box->pack_start(*row.label, Gtk::PACK_EXPAND_WIDGET);
  row.amount = Gtk::make_managed<CurrencyText>(
      container, 0.0, CurrencyText::Options{.textClass = std::string(emphasised ? "label-large" : "body-medium"),
                                            .xalign = 1});
  row.amount->set_name(name + "-amount");
  row.box->pack_end(*row.amount, Gtk::PACK_SHRINK);
  return row;
}

// Holds the form, the subscriptions and the submit task for as long as the body lives. The form
// controls are shared pointers because the input widgets are given them too.
class CloseTurnBody : public Gtk::Box {
 public:
  // The order matters: the report figures, the reconciliation card and the footer are all built
  // before the listeners are attached, since the callbacks write to them through raw pointers that
  // are null until then.
  CloseTurnBody(ProviderContainer& container, WorkingTurnViewModel turn, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), container_(container), turn_(std::move(turn)), dialog_(std::move(dialog)) {
    set_name("close-turn");
    const auto l10n = currentL10n();
    form_->add("declaredCash", declared_);
    form_->add("notes", notes_);
    // Made after both controls have been added, so the tracker is given the complete form.
    tracker_ = DirtyTracker::forForm(form_);

    // reportFigures also fills metrics_, the metric values and the detail rows that showReport
    // writes to, so it must run before the report is listened to.
    report_ = Gtk::make_managed<AsyncContent>(*reportFigures(), AsyncContent::Options{.name = "close-turn-report"});
    report_->set_name("close-turn-report");
    report_->set_homogeneous(false);
    report_->set_vexpand(false);
    pack_start(*report_, Gtk::PACK_SHRINK);

    pack_start(*sectionHeading(IconCodes::pointOfSale, std::string(l10n->sIngresaElDineroContadoEnCaja())),
               Gtk::PACK_SHRINK);
    auto* cash = Gtk::make_managed<TarvexNumberInput>(
        declared_, TarvexNumberInputOptions{.name = "close-turn-cash", .label = std::string(l10n->sDineroDeclarado())});
    pack_start(*cash, Gtk::PACK_SHRINK);
    reconciliation_ = reconciliationCard();
    pack_start(*reconciliation_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   notes_, TarvexTextInputOptions{.name = "close-turn-notes", .label = std::string(l10n->sNotas()),
                                                  .lines = 2}),
               Gtk::PACK_SHRINK);

    // Not packed into this box: show takes it through footer() and hands it to the dialog frame.
    footer_ = Gtk::make_managed<TarvexDialogFooter>(actions());
    // Only the declared cash is watched. The notes have no validator and play no part in the
    // comparison, so editing them changes neither the button nor the card.
    changes_ = declared_->changes().listen([this](const FormControlChange&) {
      refreshFooter();
      showReconciliation();
    });
    // Asks for the report by this turn's id, not for whichever turn is current.
    reportWatch_ = container_.listen(
        closeTurnReportProvider(turn_.id), [this](const AsyncValue<ZReport>& report) { showReport(report); }, {}, true);
    settingsWatch_ = container_.listen(
        appSettingsStreamProvider,
        [this](const AsyncValue<SettingsMap>& settings) {
          // While the settings have no value, the last tolerance stays in use. That is 0 at first,
          // so an early comparison is made with no allowance and is repeated when the setting
          // arrives.
          if (const SettingsMap* values = settings.valueOrNull()) tolerance_ = discrepancyToleranceOf(*values);
          toleranceAmount_->setAmount(tolerance_);
          showReconciliation();
        },
        {}, true);
    cash->entry().grab_focus();
  }

  Gtk::Widget& footer() { return *footer_; }
  // Asked by the guard that show puts around this body.
  bool isDirty() const { return tracker_->isDirty(); }

 private:
  // Creates the figures with zero placeholders and stores the pointers that showReport fills
  // later. metrics_ has to exist before the metricCard calls, because each card adds itself to it.
  Gtk::Widget* reportFigures() {
    const auto l10n = currentL10n();
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    box->pack_start(*sectionHeading(IconCodes::barChart, std::string(l10n->sResumen())), Gtk::PACK_SHRINK);
    metrics_ = Gtk::make_managed<Gtk::FlowBox>();
    metrics_->set_name("close-turn-metrics");
    metrics_->set_selection_mode(Gtk::SELECTION_NONE);
    metrics_->set_homogeneous(true);
    metrics_->set_column_spacing(8);
    metrics_->set_row_spacing(8);
    metrics_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
      const int columns = turnMetricColumns(allocation.get_width());
      // Applying a new column count causes another allocation. That one computes the same count
      // and stops here, so the layout does not loop.
      if (columns == metricColumns_) return;
      metricColumns_ = columns;
      // Changing the limits during an allocation would ask for a new layout in the middle of the
      // current one, so it waits for the idle.
      Glib::signal_idle().connect_once([this, columns] {
        // Equal minimum and maximum fix the number of columns: with 2, the four cards form two
        // rows of two; with 4, a single row.
        metrics_->set_min_children_per_line(columns);
        metrics_->set_max_children_per_line(columns);
      });
    });
    total_ = metricCard("close-turn-total", IconCodes::attachMoney, std::string(l10n->sTotalVentas()), true);
    cashSales_ = metricCard("close-turn-cash-sales", IconCodes::pointOfSale, std::string(l10n->sVentasEnEfectivo()), true);
    count_ = metricCard("close-turn-count", IconCodes::receipt, std::string(l10n->sCantidadDeVentas()), false);
    items_ = metricCard("close-turn-items", IconCodes::shoppingCart, std::string(l10n->sCantidadDeItems()), false);
    box->pack_start(*metrics_, Gtk::PACK_SHRINK);

    auto* details = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    details->set_name("close-turn-details");
    details->get_style_context()->add_class("turn-details-box");
    // The opening cash comes from the turn, not the report, and is set once, so this row needs no
    // member.
    AmountRow opening = amountRow(container_, "close-turn-initial-cash", std::string(l10n->sDineroInicial2()), false);
    opening.amount->setAmount(turn_.initialCash);
    details->pack_start(*opening.box, Gtk::PACK_SHRINK);
    returns_ = amountRow(container_, "close-turn-returns", std::string(l10n->sDevoluciones()), false);
    details->pack_start(*returns_.box, Gtk::PACK_SHRINK);
    returnedUnits_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    returnedUnits_->set_name("close-turn-returned-units");
    returnedUnits_->pack_start(*plainLabel(std::string(l10n->sUnidadesDevueltas()), "body-medium"), Gtk::PACK_EXPAND_WIDGET);
    returnedUnitsValue_ = plainLabel("0", "body-medium");
    returnedUnits_->pack_end(*returnedUnitsValue_, Gtk::PACK_SHRINK);
    details->pack_start(*returnedUnits_, Gtk::PACK_SHRINK);
    initialTax_ = amountRow(container_, "close-turn-initial-tax", std::string(l10n->sImpuestoInicial()), false);
    details->pack_start(*initialTax_.box, Gtk::PACK_SHRINK);
    tax_ = amountRow(container_, "close-turn-tax", std::string(l10n->sImpuestoCobrado()), false);
    details->pack_start(*tax_.box, Gtk::PACK_SHRINK);
    // These rows start hidden, and showReport reveals only those with a figure above zero. A turn
    // without returns therefore has no returns rows, while the opening cash stays in view.
    for (Gtk::Widget* row : {returns_.box, returnedUnits_, initialTax_.box, tax_.box}) row->set_no_show_all(true);
    box->pack_start(*details, Gtk::PACK_SHRINK);
    return box;
  }

  // A metric card's value: an amount or a plain count.
  struct Metric {
    // metricCard sets just one of the two pointers, and set writes to whichever is there.
    CurrencyText* amount = nullptr;
    Gtk::Label* count = nullptr;
    // Counts are passed as doubles so that both kinds of card share one setter. The cast drops the
    // decimals std::to_string would print: 12.0 becomes "12", not "12.000000".
    void set(double value) {
      if (amount != nullptr) amount->setAmount(value);
      if (count != nullptr) count->set_text(std::to_string(static_cast<long long>(value)));
    }
  };

  // The card is added to metrics_ here, so the order of the calls is the order on screen. The
  // money flag decides whether the value is a currency text or a plain number.
  Metric metricCard(const std::string& name, int icon, const std::string& label, bool money) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    card->set_name(name);
    card->get_style_context()->add_class("turn-metric-card");
    card->set_size_request(-1, 92);
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    head->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    auto* title = plainLabel(label, "label-medium");
    // Undoes the wrapping from plainLabel: a long title is cut with an ellipsis on one line, so it
    // does not make its card taller than the others.
    title->set_line_wrap(false);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    head->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    card->pack_start(*head, Gtk::PACK_SHRINK);
    Metric metric;
    if (money) {
      metric.amount = Gtk::make_managed<CurrencyText>(container_, 0.0,
                                                      CurrencyText::Options{.textClass = std::string("title-medium")});
      metric.amount->set_name(name + "-value");
      card->pack_start(*metric.amount, Gtk::PACK_SHRINK);
    } else {
      metric.count = plainLabel("0", "title-medium");
      metric.count->set_name(name + "-value");
      card->pack_start(*metric.count, Gtk::PACK_SHRINK);
    }
    metrics_->add(*card);
    return metric;
  }

  // Fills the pointers used by showReport, showReconciliation and the settings listener. The hint
  // takes the place of the difference and the pill until there is something to compare.
  Gtk::Box* reconciliationCard() {
    const auto l10n = currentL10n();
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    card->set_name("close-turn-reconciliation");
    card->get_style_context()->add_class("turn-reconciliation-card");
    // Only the amount changes later, so only that pointer is kept from the row.
    AmountRow expected = amountRow(container_, "close-turn-expected", std::string(l10n->sEsperadoEnCaja()), true);
    expected_ = expected.amount;
    card->pack_start(*expected.box, Gtk::PACK_SHRINK);
    AmountRow tolerance = amountRow(container_, "close-turn-tolerance", std::string(l10n->sToleranciaDeDestarvex()), false);
    tolerance.box->set_tooltip_text(std::string(l10n->sToleranciaDeDestarvexInfo()));
    toleranceAmount_ = tolerance.amount;
    card->pack_start(*tolerance.box, Gtk::PACK_SHRINK);
    card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    hint_ = plainLabel(std::string(l10n->sDestarvexSeMostraraAlIngresar()), "turn-hint");
    hint_->set_name("close-turn-hint");
    card->pack_start(*hint_, Gtk::PACK_SHRINK);
    difference_ = amountRow(container_, "close-turn-difference", std::string(l10n->sDestarvex()), true);
    // Stays hidden through show_all calls on the card; showReconciliation alone decides when it
    // appears.
    difference_.box->set_no_show_all(true);
    card->pack_start(*difference_.box, Gtk::PACK_SHRINK);
    pill_ = plainLabel("", "turn-reconciliation-pill");
    pill_->set_name("close-turn-pill");
    pill_->set_no_show_all(true);
    card->pack_start(*pill_, Gtk::PACK_SHRINK);
    // The card means nothing without an expected amount, so it stays hidden until showReport has
    // one.
    card->set_no_show_all(true);
    return card;
  }

  // Figures fill everything and show the card, and an error hides it. Loading switches only the
  // report view: the expected amount and the card from earlier figures remain, so the comparison
  // keeps working during a reload.
  void showReport(const AsyncValue<ZReport>& report) {
    report.when(
        [this](const ZReport& figures) {
          report_->showContent();
          total_.set(figures.total);
          cashSales_.set(figures.cashSales);
          count_.set(static_cast<double>(figures.count));
          items_.set(static_cast<double>(figures.itemsQuantity));
          returns_.amount->setAmount(figures.returnsTotal);
          returns_.box->set_visible(figures.returnsTotal > 0);
          returnedUnitsValue_->set_text(std::to_string(figures.returnsQuantity));
          returnedUnits_->set_visible(figures.returnsQuantity > 0);
          initialTax_.amount->setAmount(figures.initialTax);
          initialTax_.box->set_visible(figures.initialTax > 0);
          tax_.amount->setAmount(figures.taxAmount);
          tax_.box->set_visible(figures.taxAmount > 0);
          // These parts keep out of the dialog's show_all, and show_all on
          // one of them does nothing: each is shown with what it holds here.
          for (Gtk::Box* row : {returns_.box, returnedUnits_, initialTax_.box, tax_.box})
            if (row->get_visible()) row->show_all_children();
          // Stored before showReconciliation is called below, which reads it from the member.
          expectedCash_ = figures.expectedCash;
          expected_->setAmount(figures.expectedCash);
          reconciliation_->show();
          // This shows the hint as well, so showReconciliation has to follow to hide it again when
          // an amount has already been entered.
          reconciliation_->show_all_children();
          showReconciliation();
        },
        [this](std::exception_ptr error) {
          report_->showError(error);
          // The cash field can still be edited after a failure and still triggers
          // showReconciliation. Without the reset it would compare against figures that no longer
          // apply.
          expectedCash_.reset();
          reconciliation_->hide();
        },
        [this] { report_->showLoading(); });
  }

  // There is no result when the report has given no expected amount or when reconcileCash returns
  // none. The hint is visible in just those cases, and the difference and the pill in the others.
  void showReconciliation() {
    const std::optional<CashReconciliation> result =
        expectedCash_ ? reconcileCash(*expectedCash_, tolerance_, declared_->value()) : std::nullopt;
    hint_->set_visible(!result);
    difference_.box->set_visible(result.has_value());
    pill_->set_visible(result.has_value());
    if (!result) return;
    const auto l10n = currentL10n();
    // The row is skipped by every show_all above it, so its label and amount have never been
    // shown. The pill is a single label and needs only set_visible.
    difference_.box->show_all_children();
    difference_.label->set_text(cashDifferenceLabel(result->kind, *l10n));
    difference_.amount->setAmount(result->difference);
    pill_->set_text(cashReconciliationPill(*result, *l10n));
    // The casts give the list one element type, as a box pointer and a label pointer do not deduce
    // to a common one.
    for (Gtk::Widget* tinted : {static_cast<Gtk::Widget*>(difference_.box), static_cast<Gtk::Widget*>(pill_)}) {
      auto style = tinted->get_style_context();
      // The widgets are reused while the user types, so the opposite class has to go. With both
      // present, the outside colours would win, because their rules come later in the style sheet.
      style->remove_class(result->withinTolerance ? "reconciliation-outside" : "reconciliation-within");
      style->add_class(result->withinTolerance ? "reconciliation-within" : "reconciliation-outside");
    }
  }

  // The primary action follows the form's validity in place.
  void refreshFooter() { footer_->setActionDisabled("close-turn-submit", !form_->valid()); }

  // Called once, when the footer is built. Cancel captures a copy of the dialog handle instead of
  // the body. The disabled flag is only the starting state: with no cash entered the required
  // validator fails, so the button begins disabled and refreshFooter updates it.
  std::vector<TarvexDialogAction> actions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "close-turn-cancel"),
            TarvexDialogAction{.label = std::string(l10n->sCerrarTurno2()),
                               .onPressed =
                                   [this] {
                                     Glib::signal_idle().connect_once([this] {
                                       // Validity is checked again because the form may change
                                       // between the press and the idle.
                                       if (form_->valid()) scope_.spawn(submit());
                                     });
                                   },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::stop,
                               .disabled = !form_->valid(),
                               .name = "close-turn-submit"}};
  }

  // Not a coroutine itself: it reads the form and calls closeTurn straight away, then returns the
  // task from finishTurnDialog for scope_ to run.
  Task<void> submit() {
    // The caller has checked the form and the value is required, so the fallback only satisfies
    // the type. A typed 0 is valid and means an empty drawer.
    const double declared = declared_->value().value_or(0);
    std::optional<std::string> notes = notes_->value();
    // The field starts as an empty string, so untouched notes are sent as absent. Notes made only
    // of spaces are not empty and are sent as typed.
    if (notes && notes->empty()) notes.reset();
    auto closing = container_.read(currentWorkingTurnProvider.notifier())->closeTurn(turn_.id, declared, std::move(notes));
    return finishTurnDialog(*this, std::move(closing), tracker_, dialog_,
                            std::string(currentL10n()->sTurnoCerradoExitosamente()));
  }

  ProviderContainer& container_;
  WorkingTurnViewModel turn_;
  DialogHandle<bool> dialog_;
  // Starts empty rather than at 0, so that "nothing entered yet" differs from a counted zero.
  // Negative amounts fail the minimum.
  std::shared_ptr<FormControl<double>> declared_ = std::make_shared<FormControl<double>>(
      std::nullopt, std::vector<FormValidator<double>>{Validators::required<double>(), Validators::min<double>(0)});
  std::shared_ptr<FormControl<std::string>> notes_ = std::make_shared<FormControl<std::string>>(std::string());
  std::shared_ptr<FormGroup> form_ = std::make_shared<FormGroup>();
  std::shared_ptr<DirtyTracker> tracker_;
  AsyncContent* report_ = nullptr;
  Gtk::FlowBox* metrics_ = nullptr;
  // Zero means that no column count has been applied yet.
  int metricColumns_ = 0;
  Metric total_, cashSales_, count_, items_;
  AmountRow returns_, initialTax_, tax_, difference_;
  Gtk::Box* returnedUnits_ = nullptr;
  Gtk::Label* returnedUnitsValue_ = nullptr;
  Gtk::Box* reconciliation_ = nullptr;
  CurrencyText* expected_ = nullptr;
  CurrencyText* toleranceAmount_ = nullptr;
  Gtk::Label* hint_ = nullptr;
  Gtk::Label* pill_ = nullptr;
  // Empty until a report arrives, and again after one fails.
  std::optional<double> expectedCash_;
  double tolerance_ = 0;
  TarvexDialogFooter* footer_ = nullptr;
  Subscription changes_;
  Subscription reportWatch_;
  Subscription settingsWatch_;
  // Declared last and so destroyed first: the submit task goes before the subscriptions, the form
  // and the dialog handle it works with.
  AsyncScope scope_;
};

}  // namespace

// The builder captures its surroundings by reference, the local title among them, so it relies on
// running before this function returns. The body outlives the call and takes its own copies of the
// turn and the handle.
void CloseWorkingTurnDialog::show(Gtk::Widget& context, ProviderContainer& container, const WorkingTurnViewModel& turn) {
  const std::string title(currentL10n()->sCerrarTurno2());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<CloseTurnBody>(container, turn, handle);
    // The guard asks the body each time instead of keeping a flag. The raw pointer is usable there
    // because the body is the guard's own content.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->isDirty(); }, *body);
    // The footer comes from the body, so the body has to be built first.
    return makeResponsiveDialog(title, std::nullopt, *guard, &body->footer(), DialogSize::large, true);
  });
}

}  // namespace tarvex
