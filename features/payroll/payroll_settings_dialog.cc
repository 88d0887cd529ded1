// SPDX-License-Identifier: MIT
// The employee payroll settings dialog: the cadence and the three pay
// components, read once, checked as typed, stored as the employee's one row.
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <array>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/containers.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/payroll/payroll_pages.h"
#include "features/payroll/payroll_widgets.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_operations.h"
#include "presentation/payroll/payroll_rules.h"
#include "repositories/payroll/payroll_repository_provider.h"

namespace tarvex {
namespace {

// Keeps an employee's payroll settings in one PayrollSettingsForm that the widgets write to and
// the repository fills. The constructor builds the widgets and spawns load(), which sets form and
// baseline_ together and then shows them. From there each accepted edit goes through a filter into
// form and on to check(), while dirty() compares form with baseline_ for the unsaved-changes
// guard. save() runs the same check, stores the form and closes the dialog with true when the
// outcome is done. While filling_ is true the text comes from code, and the signal handlers must
// leave form alone.
constexpr std::array<PayPeriod, 4> kPayrollPeriods{PayPeriod::weekly, PayPeriod::biweekly, PayPeriod::monthly,
                                                   PayPeriod::custom};

// A labelled entry with its message under it; `digitsOnly` for days, else
// digits with at most one point.
struct PayrollSettingsField {
  Gtk::Box* box = nullptr;
  Gtk::Entry* entry = nullptr;
  Gtk::Label* error = nullptr;
  // Last text that passed the filter. A rejected edit is undone by putting this back, so code that
  // fills the entry must set it too.
  std::string accepted;
};

// The widgets are managed, so the containers they are packed into own them and the raw pointers
// here do not. footer_ is not packed into this box: footer() hands it out to be placed by the
// dialog.
class PayrollSettingsBody : public Gtk::Box {
 public:
  PayrollSettingsBody(ProviderContainer& container, std::string userId, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), userId_(std::move(userId)),
        dialog_(std::move(dialog)) {
    set_name("payroll-settings");
    const auto l10n = currentL10n();
    form_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    form_->pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::schedule, std::string(l10n->sCadenciaPago())),
                      Gtk::PACK_SHRINK);
    period_ = Gtk::make_managed<Gtk::ComboBoxText>();
    period_->set_name("payroll-settings-period");
    setAccessibleName(*period_, std::string(l10n->sCadenciaPago()));
    for (PayPeriod period : kPayrollPeriods) period_->append(std::string(enumName(period)), payPeriodLabel(period, *l10n));
    period_->signal_changed().connect([this] {
      // load() selects the stored period itself; without this return that would be taken for a
      // choice by the user.
      if (filling_) return;
      const std::string id = period_->get_active_id();
      // With no active row the id is empty, which counts as monthly.
      form.payPeriod = id.empty() ? PayPeriod::monthly : payPeriodFromDbValue(id);
      customDays_.box->set_visible(form.payPeriod == PayPeriod::custom);
    });
    form_->pack_start(*period_, Gtk::PACK_SHRINK);
    // field() packs its box into form_, so form_ must exist by now, and the order of these calls
    // is the order on screen.
    customDays_ = field("payroll-settings-custom-days", std::string(l10n->sPersonalizado()), true);
    form_->pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::attachMoney, std::string(l10n->sComponentesDelPago())),
                      Gtk::PACK_SHRINK);
    fixed_ = field("payroll-settings-fixed", std::string(l10n->sMontoFijo()), false);
    commission_ = field("payroll-settings-commission", std::string(l10n->sPorcentajeComision()), false);
    rate_ = field("payroll-settings-rate", std::string(l10n->sTarifaPorHora()), false);
    faces_ = Gtk::make_managed<AsyncContent>(
        *form_, AsyncContent::Options{.name = "payroll-settings",
                                      .errorTitle = std::string(l10n->sErrorAlCargarConfiguracion()),
                                      .spinnerSize = 32,
                                      .compact = true});
    pack_start(*faces_, Gtk::PACK_SHRINK);
    footer_ = Gtk::make_managed<Gtk::Box>();
    // loaded_ is still false, so the footer stays empty until load() has a form that can be saved.
    renderFooter();
    scope_.spawn(load());
  }

  Gtk::Widget* footer() { return footer_; }
  // False until a load succeeds, so closing during loading or after a failed load loses nothing.
  // Whole forms are compared, so typing a value and then restoring the old one is no change
  // either.
  bool dirty() const { return loaded_ && form != baseline_; }

  PayrollSettingsForm form;

 private:
  PayrollSettingsField field(const char* name, std::string label, bool digitsOnly) {
    PayrollSettingsField made;
    made.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    made.box->pack_start(*payrollLabel(label, "payroll-muted"), Gtk::PACK_SHRINK);
    made.entry = Gtk::make_managed<Gtk::Entry>();
    made.entry->set_name(name);
    made.entry->set_input_purpose(digitsOnly ? Gtk::INPUT_PURPOSE_DIGITS : Gtk::INPUT_PURPOSE_NUMBER);
    setAccessibleName(*made.entry, label);
    made.box->pack_start(*made.entry, Gtk::PACK_SHRINK);
    made.error = payrollLabel("", "payroll-error-text", std::string(name) + "-error");
    made.box->pack_start(*made.error, Gtk::PACK_SHRINK);
    form_->pack_start(*made.box, Gtk::PACK_SHRINK);
    Gtk::Entry* entry = made.entry;
    // The struct is returned by value, so the handler must not point at the local one. It keeps
    // the name and finds the member through fieldNamed() when the signal fires.
    made.entry->signal_changed().connect([this, entry, digitsOnly, name = std::string(name)] {
      if (filling_) return;
      PayrollSettingsField& f = fieldNamed(name);
      const std::string text = entry->get_text();
      // Empty text passes the digits test, so a field can be cleared. With "12" accepted, typing
      // "12a" finds the "a" and the entry goes back to "12".
      const bool allowed =
          digitsOnly ? text.find_first_not_of("0123456789") == std::string::npos : isPayrollAmountInput(text);
      if (!allowed) {
        // set_text() emits changed again; the flag makes that nested call return before it touches
        // form or accepted.
        filling_ = true;
        entry->set_text(f.accepted);
        filling_ = false;
        return;
      }
      f.accepted = text;
      textOf(name) = text;
      check();
    });
    return made;
  }

  // Must map the same widget names as textOf(), or an edit would update the filter of one field
  // and the value of another. A name that matches none of the three falls through to the hourly
  // rate.
  PayrollSettingsField& fieldNamed(const std::string& name) {
    if (name == "payroll-settings-custom-days") return customDays_;
    if (name == "payroll-settings-fixed") return fixed_;
    if (name == "payroll-settings-commission") return commission_;
    return rate_;
  }
  std::string& textOf(const std::string& name) {
    if (name == "payroll-settings-custom-days") return form.customDays;
    if (name == "payroll-settings-fixed") return form.fixedAmount;
    if (name == "payroll-settings-commission") return form.commissionPercent;
    return form.hourlyRate;
  }

  // Refreshes the messages of all four fields, not just the edited one, and returns whether the
  // whole form is valid. A field without an error loses both its message and its red style class.
  bool check() {
    const auto l10n = currentL10n();
    auto show = [](PayrollSettingsField& f, const std::optional<std::string>& error) {
      f.error->set_text(error.value_or(""));
      f.error->set_visible(error.has_value());
      if (error) {
        f.entry->get_style_context()->add_class("error");
      } else {
        f.entry->get_style_context()->remove_class("error");
      }
    };
    show(customDays_, form.customDaysError(*l10n));
    show(fixed_, PayrollSettingsForm::amountError(form.fixedAmount, *l10n));
    show(commission_, PayrollSettingsForm::amountError(form.commissionPercent, *l10n));
    show(rate_, PayrollSettingsForm::amountError(form.hourlyRate, *l10n));
    return form.valid(*l10n);
  }

  // Rebuilds the buttons from loaded_ and saving_, so it has to be called after either of them
  // changes.
  void renderFooter() {
    const auto l10n = currentL10n();
    clearChildren(*footer_);
    if (!loaded_) return;
    // Cancel holds its own copy of the handle instead of this, and closes without a value, unlike
    // a finished save.
    footer_->pack_start(*makeDialogFooter({cancelDialogAction([dialog = dialog_] { dialog.close(); },
                                                              "payroll-settings-cancel"),
                                           TarvexDialogAction{.label = std::string(l10n->commonSave()),
                                                              .onPressed = [this] { scope_.spawn(save()); },
                                                              .kind = TarvexDialogActionKind::primary,
                                                              .icon = IconCodes::save,
                                                              .loading = saving_,
                                                              .name = "payroll-settings-save"}}),
                        Gtk::PACK_EXPAND_WIDGET);
    footer_->show_all();
  }

  Task<void> load() {
    // Taken before the wait, because the dialog may be closed while the read is running; no member
    // may be touched afterwards until alive() has been asked.
    WidgetLiveness liveness(*this);
    std::optional<EmployeePayrollConfigData> config;
    std::exception_ptr failure;
    try {
      auto reading = container_.read(payrollRepositoryProvider)->getConfigForUser(userId_);
      config = co_await std::move(reading);
    } catch (const OperationCancelled&) {
      // A cancelled read is passed on, so it is not shown as a load error.
      throw;
    } catch (...) {
      // Kept for later, so that the liveness check comes before any widget is told about the
      // failure.
      failure = std::current_exception();
    }
    if (!liveness.alive()) co_return;
    if (failure) {
      faces_->showError(failure);
      co_return;
    }
    form = PayrollSettingsForm::from(config);
    // Both copies start equal, so a freshly loaded dialog is not dirty.
    baseline_ = form;
    filling_ = true;
    period_->set_active_id(std::string(enumName(form.payPeriod)));
    for (auto* f : {&customDays_, &fixed_, &commission_, &rate_}) {
      // The widget name is the key into form, so it must stay the one given to field().
      f->accepted = textOf(f->entry->get_name());
      f->entry->set_text(f->accepted);
    }
    filling_ = false;
    loaded_ = true;
    // show_all() also reveals the error labels and the custom days box, so check() and the
    // visibility line below must come after it to hide what does not apply. The period handler
    // cannot do it, as it returned early while filling_ was set.
    form_->show_all();
    faces_->showContent();
    check();
    customDays_.box->set_visible(form.payPeriod == PayPeriod::custom);
    renderFooter();
  }

  Task<void> save() {
    // A second press during a save does nothing, and an invalid form stops here with its messages
    // shown.
    if (saving_ || !check()) co_return;
    saving_ = true;
    renderFooter();
    WidgetLiveness liveness(*this);
    auto saving = container_.read(payrollOperationsProvider)->saveSettings(userId_, form);
    const PayrollStepOutcome outcome = co_await std::move(saving);
    if (!liveness.alive()) co_return;
    saving_ = false;
    renderFooter();
    if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, outcome.message);
    if (outcome.done) {
      // Done before closing, so dirty() is false when the dialog goes away. If the outcome is not
      // done, the dialog stays open with the entries and the old baseline.
      baseline_ = form;
      dialog_.close(true);
    }
  }

  ProviderContainer& container_;
  std::string userId_;
  DialogHandle<bool> dialog_;
  PayrollSettingsForm baseline_;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* form_ = nullptr;
  Gtk::ComboBoxText* period_ = nullptr;
  PayrollSettingsField customDays_, fixed_, commission_, rate_;
  Gtk::Box* footer_ = nullptr;
  bool filling_ = false;
  bool loaded_ = false;
  bool saving_ = false;
  // Declared last and so destroyed first, while the members its tasks use still exist.
  AsyncScope scope_;
};

}  // namespace

void showPayrollSettingsDialog(Gtk::Widget& context, ProviderContainer& container, const std::string& userId) {
  const auto l10n = currentL10n();
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<PayrollSettingsBody>(container, userId, handle);
    // The guard wraps the body and asks it at the time of the question, so it sees the current
    // form. The dialog's result is not used here.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>([body] { return body->dirty(); }, *body);
    return makeResponsiveDialog(std::string(l10n->sConfiguracionNomina()), std::nullopt, *guard, body->footer(),
                                DialogSize::medium, true);
  });
}

}  // namespace tarvex
