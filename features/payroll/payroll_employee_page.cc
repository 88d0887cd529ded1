// SPDX-License-Identifier: MIT
// One employee's payroll: the header with the paid total, the settings with
// the way to edit them, and the runs of a date range (the last 90 days at
// first), each opening its run page or saving its document.
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/margins.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/payroll/payroll_pages.h"
#include "features/payroll/payroll_widgets.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_document.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/payroll/payroll_rules.h"

namespace tarvex {
namespace {

// Builds the payroll page of one employee and keeps it in step with the stored runs, items and
// settings. Three watched values feed runs_, items_ and config_, and a change in them rebuilds the
// whole body through render(). The chosen date range is page state: the day buttons move start_
// and end_ and ask for a render once their handler is done. Editing the settings, opening a run
// and starting a new one are handed to other payroll screens, while a PDF is saved by a coroutine
// in scope_.
constexpr std::int64_t kPayrollHistorySeconds = 7'776'000;  // 90 days

// Puts a muted label above the given value, next to an icon. The value is packed into the tile, so
// it must be a managed widget that has no parent yet.
Gtk::Widget* settingsTile(int icon, const std::string& label, Gtk::Widget& value) {
  auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // A minimum width of 180 keeps short values from making narrow tiles; -1 leaves the height to
  // the content.
  tile->set_size_request(180, -1);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 18);
  glyph->get_style_context()->add_class("payroll-primary");
  tile->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*payrollLabel(label, "payroll-muted"), Gtk::PACK_SHRINK);
  value.set_halign(Gtk::ALIGN_START);
  texts->pack_start(value, Gtk::PACK_SHRINK);
  tile->pack_start(*texts, Gtk::PACK_SHRINK);
  return tile;
}

// The page owns its range and its copies of the watched data, and draws everything but the create
// button anew on each render.
class PayrollEmployeePage : public Gtk::Box {
 public:
  PayrollEmployeePage(ProviderContainer& container, User user)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), user_(std::move(user)) {
    set_name("payroll-employee-page");
    const auto l10n = currentL10n();
    // The time comes from the payroll clock provider rather than from the system directly, so the
    // range follows whatever clock the container supplies.
    end_ = DateTime::fromMicroseconds(container_.read(payrollClockProvider)->nowMicroseconds());
    // Counted back in seconds, so at first both ends carry the time of day at which the page was
    // opened. A day picked later replaces its end with the start of that day.
    start_ = DateTime::fromSeconds(end_.secondsSinceEpoch() - kPayrollHistorySeconds);
    body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // The wide bottom margin lets the last run scroll clear of the create button, which floats
    // over the corner.
    setMargins(*body_, {.start = 16, .end = 16, .top = 16, .bottom = 96});
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // There is no sideways scrolling, so the content has to fit the width; the long name is
    // shortened and the tiles wrap for that reason.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*Gtk::make_managed<PayrollContent>(*body_));
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    overlay->add(*scroller);
    create_ = addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevaNomina()), "payroll-employee-create",
                              [this] {
                                // The page may have no PayrollPages to open into, in which case
                                // the click does nothing.
                                if (PayrollPages* pages = PayrollPages::of(*this))
                                  openPayrollNewRun(*pages, container_, user_.id);
                              });
    pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
    // Comes before the watches start. After a render it would bring back the create button that
    // render() had hidden because of an open run.
    show_all();

    // Started last, because the callbacks call render(), which uses body_ and create_ without
    // testing them.
    watchPayrollRunsAndItems(container_, watches_, runs_, items_, [this] { render(); });
    watches_ += followInto(container_, payrollConfigProvider(user_.id), config_, [this] { render(); });
  }
  // Ends the liveness before the fields are destroyed, so that an idle render, a day picked late
  // or a finished download no longer reaches the page.
  ~PayrollEmployeePage() override { WidgetLiveness(*this).end(); }

 private:
  // After the handler that asks for it: a re-render replaces its widget.
  void renderSoon() { Glib::signal_idle().connect_once(whileAlive(*this, [this] { render(); })); }

  // Rebuilds the body from the present data and range. It destroys the widgets it replaces, so
  // handlers of widgets inside the body go through renderSoon() instead of calling it directly.
  void render() {
    const auto l10n = currentL10n();
    const PayrollEmployeeHistory history = payrollEmployeeHistory(user_.id, runs_, items_, start_, end_);
    // Computed once for the items held here and looked up by run id below, instead of adding up
    // the items again for each row.
    const std::map<std::string, double> totals = payrollRunTotals(items_);
    clearChildren(*body_);

    // The header.
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    header->set_name("payroll-employee-header");
    header->get_style_context()->add_class("payroll-card");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    top->pack_start(*payrollAvatar(user_.name, 26), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = payrollLabel(user_.name, "payroll-title");
    // A long name stays on one line and is cut with an ellipsis, so it cannot push the status
    // badge out of the header.
    name->set_line_wrap(false);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    texts->pack_start(*payrollLabel(l10n->sLiquidacionesCount(static_cast<std::int64_t>(history.runs.size())),
                                    "payroll-muted"),
                      Gtk::PACK_SHRINK);
    top->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    // The badge shows the status of the first run in the history. With no runs it stays empty, and
    // front() is not called on an empty list.
    std::optional<PayrollStatus> latest;
    if (!history.runs.empty()) latest = history.runs.front().status;
    top->pack_end(*payrollStatusBadge(latest, "payroll-employee-status"), Gtk::PACK_SHRINK);
    header->pack_start(*top, Gtk::PACK_SHRINK);
    auto* paid = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* paidIcon = Gtk::make_managed<IconGlyph>(IconCodes::attachMoney, 18);
    paidIcon->get_style_context()->add_class("payroll-primary");
    paid->pack_start(*paidIcon, Gtk::PACK_SHRINK);
    paid->pack_start(*payrollLabel(l10n->sPagadoArg0(payrollMoneyText(history.paidInAll)), "payroll-strong",
                                   "payroll-employee-paid"),
                     Gtk::PACK_SHRINK);
    header->pack_start(*paid, Gtk::PACK_SHRINK);
    body_->pack_start(*header, Gtk::PACK_SHRINK);

    // The settings.
    const bool hasSettings = config_.hasValue() && config_.value().has_value();
    // Set just when settings exist, and otherwise passed on as null so that the section header has
    // no button. An employee without settings gets the button inside the card below, under the
    // same widget name, so the two never stand together.
    Gtk::Button* configure = nullptr;
    if (hasSettings) {
      configure = Gtk::make_managed<Gtk::Button>(std::string(l10n->sConfigurarPago()));
      configure->set_name("payroll-employee-configure");
      configure->set_relief(Gtk::RELIEF_NONE);
      configure->signal_clicked().connect([this] { showPayrollSettingsDialog(*this, container_, user_.id); });
    }
    auto* settingsHeader =
        payrollSectionHeader(IconCodes::tune, std::string(l10n->sConfiguracionNomina()), std::nullopt, configure);
    settingsHeader->set_margin_top(20);
    body_->pack_start(*settingsHeader, Gtk::PACK_SHRINK);
    auto* settings = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    settings->set_name("payroll-employee-settings");
    auto* settingsFaces = Gtk::make_managed<AsyncContent>(
        *settings,
        AsyncContent::Options{.name = "payroll-employee-settings", .spinnerSize = 24, .compact = true});
    settingsFaces->set_margin_top(8);
    // The order of the tests matters: hasSettings is also false while loading and after a failure,
    // so those two come first. Otherwise the page would say that nothing is configured before it
    // knows.
    if (config_.isLoading()) {
      settingsFaces->showLoading();
    } else if (config_.hasError()) {
      showPayrollFailure(*settingsFaces);
    } else if (!hasSettings) {
      settings->get_style_context()->add_class("payroll-card");
      settings->pack_start(*payrollLabel(std::string(l10n->sSinConfigurar()), "payroll-title"), Gtk::PACK_SHRINK);
      settings->pack_start(*payrollLabel(std::string(l10n->sConfiguraPagoEmpleado()), "payroll-muted"),
                           Gtk::PACK_SHRINK);
      auto* button = Gtk::make_managed<Gtk::Button>();
      button->set_name("payroll-employee-configure");
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      line->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::tune, 16), Gtk::PACK_SHRINK);
      line->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sConfigurarPago())), Gtk::PACK_SHRINK);
      button->add(*line);
      button->set_halign(Gtk::ALIGN_START);
      button->signal_clicked().connect([this] { showPayrollSettingsDialog(*this, container_, user_.id); });
      settings->pack_start(*button, Gtk::PACK_SHRINK);
    } else {
      // The first step takes the loaded value and the second the settings inside it, which may be
      // absent. This branch is reached with both present.
      const EmployeePayrollConfigData& config = *config_.value();
      settings->get_style_context()->add_class("payroll-card");
      auto* tiles = Gtk::make_managed<WrapRow>(24);
      tiles->add(*settingsTile(IconCodes::schedule, std::string(l10n->sCadenciaPago()),
                               *payrollLabel(payPeriodLabel(config.payPeriod, *l10n), "payroll-strong",
                                             "payroll-settings-summary-period")));
      // A missing amount and an amount of 0 are treated alike: neither gets a tile. The same holds
      // for the commission and the hourly rate, so a card may show the pay period alone.
      if (config.fixedAmount.value_or(0) > 0) {
        tiles->add(*settingsTile(IconCodes::attachMoney, std::string(l10n->sMontoFijo()),
                                 *payrollLabel(payrollMoneyText(*config.fixedAmount), "payroll-strong",
                                               "payroll-settings-summary-fixed")));
      }
      if (config.commissionPercent.value_or(0) > 0) {
        // The number is printed as it is stored, with the sign added, so a value of 10 stands for
        // 10% and not 0.1.
        tiles->add(*settingsTile(IconCodes::percent, std::string(l10n->sComision()),
                                 *payrollLabel(payrollNumberText(*config.commissionPercent) + "%", "payroll-strong",
                                               "payroll-settings-summary-commission")));
      }
      if (config.hourlyRate.value_or(0) > 0) {
        tiles->add(*settingsTile(IconCodes::schedule, std::string(l10n->sTarifaPorHora()),
                                 *payrollLabel(payrollMoneyText(*config.hourlyRate), "payroll-strong",
                                               "payroll-settings-summary-rate")));
      }
      settings->pack_start(*tiles, Gtk::PACK_SHRINK);
    }
    // Serves both the unconfigured card and the filled one, as each comes from a loaded value.
    // Without a value, the loading or failure face chosen above stays.
    if (config_.hasValue()) settingsFaces->showContent();
    body_->pack_start(*settingsFaces, Gtk::PACK_SHRINK);

    // The history.
    auto* historyHeader = payrollSectionHeader(IconCodes::history, std::string(l10n->sHistorialLiquidaciones()));
    historyHeader->set_margin_top(24);
    body_->pack_start(*historyHeader, Gtk::PACK_SHRINK);
    auto* range = Gtk::make_managed<WrapRow>(8);
    range->set_margin_top(8);
    // The callback is wrapped because a day may be picked after the page has gone.
    range->add(*payrollDayButton(IconCodes::calendarToday, l10n->sDesdeArg0(formatShortDate(start_)), calendarDayOf(start_),
                                 whileAlive(*this, [this](CalendarDay day) {
                                   start_ = startOfCalendarDay(day);
                                   // Keeps start_ from passing end_ by moving the other end along.
                                   // With a range of 1 to 10 May, picking 20 May as the start
                                   // makes both ends 20 May.
                                   if (end_ < start_) end_ = start_;
                                   renderSoon();
                                 }),
                                 "payroll-history-from"));
    range->add(*payrollDayButton(IconCodes::event, l10n->sHastaArg0(formatShortDate(end_)), calendarDayOf(end_),
                                 whileAlive(*this, [this](CalendarDay day) {
                                   end_ = startOfCalendarDay(day);
                                   // The mirror case: with a range of 10 to 20 May, picking 5 May
                                   // as the end moves the start to 5 May as well.
                                   if (end_ < start_) start_ = end_;
                                   renderSoon();
                                 }),
                                 "payroll-history-to"));
    body_->pack_start(*range, Gtk::PACK_SHRINK);
    if (history.inRange.empty()) {
      auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      empty->set_name("payroll-history-empty");
      empty->set_margin_top(24);
      empty->set_margin_bottom(24);
      auto* emptyIcon = Gtk::make_managed<IconGlyph>(IconCodes::receipt, 40);
      emptyIcon->get_style_context()->add_class("payroll-outline");
      empty->pack_start(*emptyIcon, Gtk::PACK_SHRINK);
      auto* text = payrollLabel(std::string(l10n->sSinLiquidacionesEnRango()), "payroll-muted");
      text->set_justify(Gtk::JUSTIFY_CENTER);
      text->set_halign(Gtk::ALIGN_CENTER);
      empty->pack_start(*text, Gtk::PACK_SHRINK);
      body_->pack_start(*empty, Gtk::PACK_SHRINK);
    } else {
      // This sum covers the chosen range and changes with the day buttons, unlike the one in the
      // header, which is taken from paidInAll.
      auto* paidLine = payrollLabel(l10n->sPagadoArg0(payrollMoneyText(history.paidInRange)), "payroll-muted",
                                    "payroll-history-paid");
      paidLine->set_margin_top(12);
      paidLine->set_margin_bottom(8);
      body_->pack_start(*paidLine, Gtk::PACK_SHRINK);
      for (const PayrollRun& run : history.inRange) {
        // A run that has no items yet has no entry in the totals, so it is shown with 0 instead of
        // being left out.
        const auto found = totals.find(run.id);
        body_->pack_start(*runRow(run, found == totals.end() ? 0 : found->second), Gtk::PACK_SHRINK);
      }
    }
    // Freshly made GTK 3 widgets start hidden, so the rebuilt body has to be shown after each
    // render.
    body_->show_all();
    // The button lies outside body_ and survives the rebuild, so its visibility is set each time.
    // It is hidden while the employee has an open run, so that no second one is started from here.
    create_->set_visible(!history.openRun);
  }

  // Builds one row that opens its run when clicked and carries a separate button for the PDF. The
  // total is passed in because the run does not bring it along.
  Gtk::Widget* runRow(const PayrollRun& run, double total) {
    const auto l10n = currentL10n();
    // A plain Gtk::Box has no window of its own to receive clicks, so the row is wrapped in an
    // event box.
    auto* box = Gtk::make_managed<Gtk::EventBox>();
    box->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    box->set_name("payroll-run-row-" + run.id);
    box->set_margin_bottom(8);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->get_style_context()->add_class("payroll-card");
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    left->pack_start(*payrollLabel(formatShortDate(run.periodStart) + " → " + formatShortDate(run.periodEnd),
                                   "payroll-strong"),
                     Gtk::PACK_SHRINK);
    left->pack_start(*payrollStatusBadge(run.status, "payroll-run-row-status-" + run.id), Gtk::PACK_SHRINK);
    row->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
    auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    right->pack_start(*payrollMoney(container_, total, "label-large", "payroll-run-row-total-" + run.id),
                      Gtk::PACK_SHRINK);
    // The payment date is optional and is read only when present; a run without one shows just its
    // total.
    if (run.paidAt) {
      auto* paidAt = payrollLabel(std::string(l10n->sPagado()) + ": " + formatShortDate(*run.paidAt), "payroll-muted");
      paidAt->set_xalign(1);
      right->pack_start(*paidAt, Gtk::PACK_SHRINK);
    }
    right->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*right, Gtk::PACK_SHRINK);
    auto* pdf = flatIconButton(IconCodes::pictureAsPdf, "payroll-run-pdf-" + run.id, std::string(l10n->sDescargarPdf()),
                               {.size = 20});
    // Copies the run, because the reference comes from the history that is local to render() and
    // is gone when the button is clicked.
    pdf->signal_clicked().connect([this, run] { scope_.spawn(downloadPdf(run)); });
    row->pack_start(*pdf, Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::arrowForward, 18), Gtk::PACK_SHRINK);
    box->add(*row);
    const std::string runId = run.id;
    box->signal_button_release_event().connect([this, runId](GdkEventButton*) {
      if (PayrollPages* pages = PayrollPages::of(*this)) openPayrollRun(*pages, container_, runId);
      return true;
    });
    return box;
  }

  // Saves the document for one run. The run is taken by value, so it lasts through the wait even
  // if a render destroys the row that started it.
  Task<void> downloadPdf(PayrollRun run) {
    WidgetLiveness liveness(*this);
    std::vector<PayrollItem> lines;
    // items_ holds the lines of many runs, so those of this run are picked out by id. They are
    // copied before the wait, so a change arriving from the watch in the meantime cannot alter the
    // document being written.
    for (const PayrollItem& item : items_) {
      if (item.runId == run.id) lines.push_back(item);
    }
    try {
      auto saving = downloadPayrollPdf(container_, user_.name, std::move(lines), std::move(run));
      co_await std::move(saving);
    } catch (const OperationCancelled&) {
      // A cancelled download is passed on and not reported, as the message below is meant for real
      // failures.
      throw;
    } catch (...) {
      // The message needs a widget to appear on, so it is dropped when the page has been closed
      // during the download.
      if (Gtk::Widget* shown = liveness.mounted()) showTarvexSnackbar(*shown, std::string(currentL10n()->errorUnexpected()));
    }
  }

  ProviderContainer& container_;
  User user_;
  DateTime start_;
  DateTime end_;
  // Filled by the watch with runs that are not limited to this employee; payrollEmployeeHistory()
  // sorts out the employee's own by user id.
  std::vector<PayrollRun> runs_;
  std::vector<PayrollItem> items_;
  AsyncValue<std::optional<EmployeePayrollConfigData>> config_ =
      AsyncValue<std::optional<EmployeePayrollConfigData>>::loading();
  Gtk::Box* body_ = nullptr;
  Gtk::Widget* create_ = nullptr;
  // Fields are destroyed in reverse order, so scope_ goes first and the watches next, both before
  // the data that their callbacks write and read.
  SubscriptionBag watches_;
  AsyncScope scope_;
};

}  // namespace

// The builder copies the user, since it may run after this call has returned and the reference has
// ended. The container is held by reference and must outlive the page.
void openPayrollEmployee(PayrollPages& pages, ProviderContainer& container, const User& user) {
  pages.open(user.name, [&container, user] { return Gtk::make_managed<PayrollEmployeePage>(container, user); });
}

}  // namespace tarvex
