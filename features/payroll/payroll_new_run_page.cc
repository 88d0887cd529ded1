// SPDX-License-Identifier: MIT
// A new payroll run: the employee, the period (the employee's default until a
// day is picked), the suggested lines with their total, and the creation of
// the draft run with those lines, which then gives way to the run's page.
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/margins.h"
#include "features/common/popover/info_icon.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/payroll/payroll_pages.h"
#include "features/payroll/payroll_widgets.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_operations.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/payroll/payroll_rules.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Keeps one form current by redrawing parts of it: the employee list, the period row, the preview
// and the button state have a render method apiece that draws from the page's fields. Picking an
// employee runs loadFor, which reads the pay settings, sets the period and goes on to refresh;
// picking a day leads to refresh directly. refresh fills preview_lines_, and create hands those
// lines to createRun together with period_. loading_, saving_ and the watched runs decide between
// them whether the button can be pressed. The coroutines look at the page's liveness after a wait
// before they touch its fields again.
class PayrollNewRunPage : public Gtk::Box {
 public:
  // userId is the employee to start with; without one the page opens on a hint to choose, and
  // nothing is loaded until the combo box changes.
  PayrollNewRunPage(ProviderContainer& container, std::optional<std::string> userId)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), userId_(std::move(userId)) {
    set_name("payroll-new-run-page");
    const auto l10n = currentL10n();
    // Set before renderPeriod() below, which reads both ends of the period. No pay settings are
    // known yet, so both arguments are empty; loadFor() sets the period again once they are.
    period_ = defaultPayrollPeriod(std::nullopt, std::nullopt, now());
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    setMargins(*column, 16);
    auto* employee = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    employee->pack_start(*payrollLabel(std::string(l10n->sEmpleado()), "payroll-muted"), Gtk::PACK_SHRINK);
    employee_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // AsyncContent wraps employee_ and switches between a spinner, a message and the content, so
    // the render methods fill the inner box and then say which face to show.
    employeeFaces_ = Gtk::make_managed<AsyncContent>(
        *employee_, AsyncContent::Options{.name = "payroll-new-run-employees", .spinnerSize = 24, .compact = true});
    employee->pack_start(*employeeFaces_, Gtk::PACK_SHRINK);
    column->pack_start(*employee, Gtk::PACK_SHRINK);
    inProgress_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    inProgress_->set_name("payroll-new-run-in-progress");
    inProgress_->get_style_context()->add_class("payroll-info-box");
    inProgress_->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::infoOutline, 18), Gtk::PACK_SHRINK);
    inProgress_->pack_start(*payrollLabel(std::string(l10n->sNominaEnCurso())), Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*inProgress_, Gtk::PACK_SHRINK);
    periodRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    column->pack_start(*periodRow_, Gtk::PACK_SHRINK);
    column->pack_start(*payrollSectionHeader(IconCodes::star, std::string(l10n->sVistaPrevia())), Gtk::PACK_SHRINK);
    preview_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    preview_->set_name("payroll-new-run-preview");
    previewFaces_ = Gtk::make_managed<AsyncContent>(
        *preview_, AsyncContent::Options{.name = "payroll-new-run-preview", .spinnerSize = 32, .compact = true});
    column->pack_start(*previewFaces_, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*Gtk::make_managed<PayrollContent>(*column));
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->get_style_context()->add_class("payroll-bar");
    create_ = Gtk::make_managed<Gtk::Button>();
    create_->set_name("payroll-new-run-create");
    create_->get_style_context()->add_class("suggested-action");
    auto* createLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    createLine->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::check, 18), Gtk::PACK_SHRINK);
    createLine->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->commonCreate())), Gtk::PACK_SHRINK);
    create_->add(*createLine);
    // The coroutine belongs to scope_, not to the click, so it can go on after this handler has
    // returned.
    create_->signal_clicked().connect([this] { scope_.spawn(create()); });
    bar->pack_end(*create_, Gtk::PACK_SHRINK);
    pack_start(*bar, Gtk::PACK_SHRINK);
    // show_all() comes before the render calls because it would make the in-progress notice
    // visible again after renderState() had hidden it.
    show_all();
    renderPeriod();
    renderPreview();
    renderState();

    // Watched once the widgets exist, since the callbacks draw into them through the member
    // pointers.
    watches_ += followInto(container_, usersStreamProvider, users_, [this] { renderEmployees(); });
    watches_ += followKeepingValue(container_, payrollRunsProvider, runs_, [this] { renderState(); });
    // An employee given from outside takes the same path as one picked in the combo box, so the
    // period and the lines follow that employee's settings here too.
    if (userId_) scope_.spawn(loadFor(*userId_));
  }
  // Ends the page's liveness before its members are destroyed; the alive() checks in the
  // coroutines depend on it.
  ~PayrollNewRunPage() override { WidgetLiveness(*this).end(); }

 private:
  // The time comes from the clock provider rather than the system, so the default period follows
  // whatever clock the container holds.
  DateTime now() const { return DateTime::fromMicroseconds(container_.read(payrollClockProvider)->nowMicroseconds()); }
  // False while no employee is chosen, whatever the runs say.
  bool inProgress() const { return userId_ && hasOpenPayrollRun(runs_, *userId_); }

  // Has to run after a change to userId_, loading_, saving_ or runs_, because the notice and the
  // button are not bound to those fields. With an employee chosen and nothing loading or saving,
  // an open run of that employee is enough to show the notice and turn the button off.
  void renderState() {
    inProgress_->set_visible(inProgress());
    create_->set_sensitive(userId_ && !loading_ && !saving_ && !inProgress());
  }

  void renderEmployees() {
    const auto l10n = currentL10n();
    // The combo box is built anew when the users change, so the choice lives in userId_ and not in
    // the widget.
    clearChildren(*employee_);
    if (users_.isLoading()) {
      employeeFaces_->showLoading();
    } else if (users_.hasError()) {
      showPayrollFailure(*employeeFaces_);
    } else {
      auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
      choice->set_name("payroll-new-run-employee");
      setAccessibleName(*choice, std::string(l10n->sEmpleado()));
      for (const User& user : users_.value()) choice->append(user.id, user.name);
      // Set before the handler is connected; otherwise restoring the choice would count as a new
      // pick and start another load.
      if (userId_) choice->set_active_id(*userId_);
      choice->signal_changed().connect([this, choice] {
        const std::string id = choice->get_active_id();
        // The id is empty when no row is active, and picking the employee already shown must not
        // throw away the lines or load them again.
        if (id.empty() || (userId_ && *userId_ == id)) return;
        userId_ = id;
        // The lines belong to the former employee, so they go at once instead of staying until the
        // new ones arrive.
        preview_lines_.clear();
        renderPreview();
        renderState();
        scope_.spawn(loadFor(id));
      });
      employee_->pack_start(*choice, Gtk::PACK_SHRINK);
      employee_->show_all();
      employeeFaces_->showContent();
    }
  }

  void renderPeriod() {
    const auto l10n = currentL10n();
    clearChildren(*periodRow_);
    // whileAlive ties the day callback to the page, since a day may be picked some time after the
    // button was drawn. The last argument of pickDay tells the two buttons apart: true for the
    // first day, false for the last.
    periodRow_->pack_start(*payrollDayButton(IconCodes::calendarToday, l10n->sDesdeArg0(formatShortDate(period_.start)),
                                             calendarDayOf(period_.start),
                                             whileAlive(*this, [this](CalendarDay day) { pickDay(day, true); }),
                                             "payroll-new-run-from"),
                           Gtk::PACK_SHRINK);
    periodRow_->pack_start(*payrollDayButton(IconCodes::event, l10n->sHastaArg0(formatShortDate(period_.end)),
                                             calendarDayOf(period_.end),
                                             whileAlive(*this, [this](CalendarDay day) { pickDay(day, false); }),
                                             "payroll-new-run-to"),
                           Gtk::PACK_SHRINK);
    periodRow_->pack_start(*Gtk::make_managed<InfoIcon>(std::string(l10n->sPeriodo()),
                                                        std::string(l10n->sInfoPeriodoNomina())),
                           Gtk::PACK_SHRINK);
    periodRow_->show_all();
  }

  void pickDay(CalendarDay day, bool start) {
    // pickPayrollPeriodDay gets the whole period and not just the new day, so the other end can be
    // taken into account.
    period_ = pickPayrollPeriodDay(period_, day, start);
    chosenByHand_ = true;
    // The call comes from a day button that renderPeriod() frees, so the redraw waits for the idle
    // loop, when that button's handler has returned. The period itself has changed already.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      renderPeriod();
      scope_.spawn(refresh());
    }));
  }

  // Draws one of four faces from loading_, userId_ and preview_lines_. Callers change those fields
  // first and then call this.
  void renderPreview() {
    const auto l10n = currentL10n();
    clearChildren(*preview_);
    // The label goes to the wrapper's empty face and not into preview_, which stays cleared.
    auto note = [&](const std::string& text) {
      auto* label = payrollLabel(text, "payroll-muted", "payroll-new-run-preview-note");
      label->set_halign(Gtk::ALIGN_CENTER);
      label->set_margin_top(16);
      label->set_margin_bottom(16);
      previewFaces_->showEmpty(*label);
    };
    // Tested first because preview_lines_ still holds the earlier result while a new one is
    // computed; without this order the old cards would show under the new period.
    if (loading_) {
      previewFaces_->showLoading();
    } else if (!userId_) {
      note(std::string(l10n->sSeleccionaUnEmpleado()));
    } else if (preview_lines_.empty()) {
      note(std::string(l10n->sConfiguraPagoEmpleado()));
    } else {
      // Amounts are added as they come, with no sign or concept looked at: lines of 1000 and 150.5
      // give 1150.5.
      double total = 0;
      for (const PayrollSuggestedLine& line : preview_lines_) {
        total += line.amount;
        auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        card->get_style_context()->add_class("payroll-card");
        auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::star, 18);
        icon->get_style_context()->add_class("payroll-primary");
        card->pack_start(*icon, Gtk::PACK_SHRINK);
        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        texts->pack_start(*payrollLabel(payrollConceptLabel(line.concept_, *l10n), "payroll-strong"), Gtk::PACK_SHRINK);
        texts->pack_start(*payrollLabel(line.description, "payroll-muted"), Gtk::PACK_SHRINK);
        card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
        card->pack_end(*payrollMoney(container_, line.amount, "label-large"), Gtk::PACK_SHRINK);
        preview_->pack_start(*card, Gtk::PACK_SHRINK);
      }
      preview_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      auto* totalRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      totalRow->pack_start(*payrollLabel(std::string(l10n->sTotalNomina()), "payroll-title"), Gtk::PACK_EXPAND_WIDGET);
      auto* amount = payrollLabel(payrollMoneyText(total), "payroll-total", "payroll-new-run-total");
      amount->get_style_context()->add_class("title-large");
      totalRow->pack_end(*amount, Gtk::PACK_SHRINK);
      preview_->pack_start(*totalRow, Gtk::PACK_SHRINK);
      preview_->show_all();
      previewFaces_->showContent();
    }
  }

  // Takes the id by value: the coroutine keeps its own copy across the wait, while the caller's
  // string may be gone by then.
  Task<void> loadFor(std::string userId) {
    WidgetLiveness liveness(*this);
    auto reading = container_.read(payrollRepositoryProvider)->getConfigForUser(userId);
    const std::optional<EmployeePayrollConfigData> config = co_await std::move(reading);
    if (!liveness.alive()) co_return;
    // A change of employee drops days picked by hand, so the period follows the new employee's
    // settings. For the employee the period was last set for, chosenByHand_ is left alone and
    // picked days stay.
    if (periodSetFor_ != userId) {
      periodSetFor_ = userId;
      chosenByHand_ = false;
    }
    if (!chosenByHand_) {
      // Without stored settings the default is computed from empty ones, just as in the
      // constructor.
      period_ = config ? defaultPayrollPeriod(config->payPeriod, config->customDays, now())
                       : defaultPayrollPeriod(std::nullopt, std::nullopt, now());
      renderPeriod();
    }
    auto refreshing = refresh();
    co_await std::move(refreshing);
  }

  // Only the last refresh asked for is shown: an older one that ends later is dropped.
  Task<void> refresh() {
    WidgetLiveness liveness(*this);
    // Numbers this request; the counter then holds the newest one. With two days picked in a row
    // the requests are 1 and 2, and when 1 ends late it finds 2 in the counter and leaves the
    // fields to the other.
    const std::uint64_t request = ++refreshes_;
    // Reached when a day is picked before an employee: there is nobody to compute lines for, so
    // the hint is drawn and loading_ is not set.
    if (!userId_) {
      preview_lines_.clear();
      renderPreview();
      co_return;
    }
    loading_ = true;
    renderPreview();
    renderState();
    std::optional<std::vector<PayrollSuggestedLine>> lines;
    try {
      auto computing = container_.read(payrollOperationsProvider)->suggestions(*userId_, period_);
      lines = co_await std::move(computing);
    } catch (const OperationCancelled&) {
      // A cancelled operation is passed on, so it brings up no error message.
      throw;
    } catch (...) {
      if (Gtk::Widget* shown = liveness.mounted()) {
        showTarvexSnackbar(*shown, std::string(currentL10n()->errorUnexpected()));
      }
    }
    // An overtaken request also leaves loading_ set, because the newer one is still running and
    // will clear it itself.
    if (!liveness.alive() || request != refreshes_) co_return;
    if (lines) preview_lines_ = std::move(*lines);
    loading_ = false;
    renderPreview();
    renderState();
  }

  Task<void> create() {
    // Repeats the conditions of the button. saving_ is set before the first wait, so a second call
    // during the write ends here and no second run is made.
    if (!userId_ || saving_ || loading_ || inProgress()) co_return;
    WidgetLiveness liveness(*this);
    saving_ = true;
    renderState();
    // Stays empty when the creation fails, which keeps the page open with its choices intact.
    std::optional<std::string> runId;
    try {
      auto creating = container_.read(payrollOperationsProvider)->createRun(*userId_, period_, preview_lines_);
      runId = co_await std::move(creating);
    } catch (const OperationCancelled&) {
      throw;
    } catch (const Refusal& refusal) {
      // A Refusal carries its own text for the user; other failures below get the general message.
      if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, refusal.message(*currentL10n()));
    } catch (...) {
      if (Gtk::Widget* shown = liveness.mounted()) {
        showTarvexSnackbar(*shown, std::string(currentL10n()->errorUnexpected()));
      }
    }
    if (!liveness.alive()) co_return;
    saving_ = false;
    renderState();
    if (runId) {
      // The last step, as the run's page takes this one's place and nothing here may rely on the
      // page afterwards. Outside a PayrollPages there is nothing to replace and the form stays.
      if (PayrollPages* pages = PayrollPages::of(*this)) openPayrollRun(*pages, container_, *runId, true);
    }
  }

  ProviderContainer& container_;
  std::optional<std::string> userId_;
  // The employee that period_ was last set for, kept apart from userId_ so that loadFor() can tell
  // a new employee from a repeated load.
  std::optional<std::string> periodSetFor_;
  PayrollPeriod period_;
  bool chosenByHand_ = false;
  bool loading_ = false;
  bool saving_ = false;
  std::uint64_t refreshes_ = 0;
  std::vector<PayrollSuggestedLine> preview_lines_;
  AsyncValue<std::vector<User>> users_ = AsyncValue<std::vector<User>>::loading();
  // Just the list, without a loading or error state: this page reads it to find an open run and
  // draws no face for it.
  std::vector<PayrollRun> runs_;
  Gtk::Box* employee_ = nullptr;
  AsyncContent* employeeFaces_ = nullptr;
  Gtk::Box* inProgress_ = nullptr;
  Gtk::Box* periodRow_ = nullptr;
  Gtk::Box* preview_ = nullptr;
  AsyncContent* previewFaces_ = nullptr;
  Gtk::Button* create_ = nullptr;
  SubscriptionBag watches_;
  // Declared last and so destroyed first, while the fields its coroutines use still exist.
  AsyncScope scope_;
};

}  // namespace

// The builder keeps its own copy of userId but a reference to the container, which must therefore
// outlive it.
void openPayrollNewRun(PayrollPages& pages, ProviderContainer& container, std::optional<std::string> userId) {
  pages.open(std::string(currentL10n()->sNuevaNomina()),
             [&container, userId] { return Gtk::make_managed<PayrollNewRunPage>(container, userId); });
}

}  // namespace tarvex
