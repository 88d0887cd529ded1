// SPDX-License-Identifier: MIT
#include "features/payroll/payroll_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/stack.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/margins.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/payroll/payroll_pages.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/payroll/payroll_rules.h"
#include "presentation/theme/theme_tokens.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

// Shows the payroll tab as a stack of pages with an employee overview at the bottom. PayrollView
// keeps pages_ in step with the Gtk::Stack: open() adds a page, back() and replaceTop() take one
// off, and showTop() then updates the visible page, title and back bar. PayrollOverviewPage
// follows users, runs, items and configurations, and each change leads to render(), which rebuilds
// the employee cards and the summary from one computed overview. Removing pages and switching
// layout wait for an idle callback, since both can be asked for while GTK or a page is still at
// work. This constant is the page width in pixels from which the summary sits beside the cards.
constexpr int kPayrollWideFrom = 1024;

// Cairo takes channels from 0 to 1 while the colour holds 0 to 255, so 51 becomes 0.2.
void setPayrollSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0);
}

// One bar per week, 12 wide, primary; the week's label under it.
class PayrollProjectionChart : public Gtk::DrawingArea {
 public:
  explicit PayrollProjectionChart(std::vector<PayrollProjectionWeek> weeks) : weeks_(std::move(weeks)) {
    set_name("payroll-projection-chart");
    // The width of -1 leaves it to the container; on_draw() divides whatever width it is given
    // among the weeks.
    set_size_request(-1, 140);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    // The lowest 22 pixels are kept for the labels, so a height of 140 leaves 118 for the bars.
    const double height = get_allocated_height() - 22;
    double largest = 0;
    for (const PayrollProjectionWeek& week : weeks_) largest = std::max(largest, week.amount);
    // The scale ends 20% above the largest amount, so the tallest bar stays below the top edge:
    // with a largest amount of 500 the scale is 600, and in 118 pixels that bar is about 98 high.
    // If no amount is above zero, 1 avoids a division by zero.
    const double top = largest > 0 ? largest * 1.2 : 1;
    // The guard avoids dividing by zero when there are no weeks; the loop then draws nothing.
    const double slot = weeks_.empty() ? width : width / static_cast<double>(weeks_.size());
    const Argb primary = themeColour("primary", installedBrightness());
    const Argb muted = themeColour("on_surface_variant", installedBrightness());
    for (std::size_t i = 0; i < weeks_.size(); ++i) {
      // Centres the 12-wide bar in its slot. With 4 weeks in 400 pixels a slot is 100, so the
      // first bar runs from 44 to 56.
      const double x = slot * static_cast<double>(i) + slot / 2 - 6;
      const double barHeight = height * weeks_[i].amount / top;
      // A week with nothing to pay gets no bar but still gets its label.
      if (barHeight > 0) {
        setPayrollSource(cr, primary);
        const double y = height - barHeight;
        // Half the bar height caps the corner radius, so a bar 4 high uses 2 and its rounded top
        // does not reach below the baseline.
        const double r = std::min(3.0, barHeight / 2);
        // Starts a fresh path, so no line is drawn from an earlier point to the first arc. The
        // path runs clockwise from the top right corner, down to the square bottom and up to the
        // top left.
        cr->begin_new_sub_path();
        cr->arc(x + 12 - r, y + r, r, -M_PI / 2, 0);
        cr->line_to(x + 12, height);
        cr->line_to(x, height);
        cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cr->close_path();
        cr->fill();
      }
      if (weeks_[i].label) {
        auto layout = create_pango_layout(*weeks_[i].label);
        Pango::FontDescription font("Poppins 7");
        layout->set_font_description(font);
        int textWidth = 0, textHeight = 0;
        layout->get_pixel_size(textWidth, textHeight);
        setPayrollSource(cr, muted);
        // The measured text width is needed to centre the label under its bar; 4 pixels separate
        // it from the baseline.
        cr->move_to(slot * static_cast<double>(i) + slot / 2 - textWidth / 2.0, height + 4);
        layout->show_in_cairo_context(cr);
      }
    }
    return true;
  }

 private:
  std::vector<PayrollProjectionWeek> weeks_;
};

// The label gives way by being cut with an ellipsis, while the value keeps its full width at the
// end of the row. The name goes to the value widget, not the row, and an empty one leaves the
// value's own name alone. Without a colour class the icon is muted.
Gtk::Widget* summaryRow(int icon, const std::string& label, Gtk::Widget& value, const char* colour,
                        const std::string& name) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 16);
  glyph->get_style_context()->add_class(colour != nullptr ? colour : "payroll-muted");
  row->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* text = payrollLabel(label, "body-small");
  text->set_line_wrap(false);
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  if (!name.empty()) value.set_name(name);
  row->pack_end(value, Gtk::PACK_SHRINK);
  return row;
}

// The colour class goes on both the number and, through summaryRow(), the icon; null leaves the
// number in its plain strong style.
Gtk::Widget* summaryCount(int icon, const std::string& label, int count, const char* colour, const std::string& name) {
  auto* value = payrollLabel(std::to_string(count), "payroll-strong");
  if (colour != nullptr) value->get_style_context()->add_class(colour);
  return summaryRow(icon, label, *value, colour, name);
}

}  // namespace

// ---- The tab's pages ---------------------------------------------------------------

PayrollView::PayrollView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("payroll");
  bar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bar_->set_margin_start(8);
  bar_->set_margin_top(8);
  auto* backButton = Gtk::make_managed<Gtk::Button>();
  backButton->set_name("payroll-back");
  backButton->add(*Gtk::make_managed<IconGlyph>(IconCodes::arrowBack, 20));
  backButton->set_relief(Gtk::RELIEF_NONE);
  setAccessibleName(*backButton, std::string(currentL10n()->commonBack()));
  backButton->signal_clicked().connect([this] { back(); });
  bar_->pack_start(*backButton, Gtk::PACK_SHRINK);
  title_ = payrollLabel("", "payroll-section-title", "payroll-page-title");
  bar_->pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*bar_, Gtk::PACK_SHRINK);
  // The back bar only shows above the overview, whatever shows the tab.
  bar_->show_all();
  // Must follow the show_all() above: with this flag set, show_all() skips the bar and its
  // children, so they would stay hidden. From here on only showTop() decides whether the bar is
  // visible.
  bar_->set_no_show_all(true);
  stack_ = Gtk::make_managed<Gtk::Stack>();
  stack_->set_name("payroll-pages");
  pack_start(*stack_, Gtk::PACK_EXPAND_WIDGET);
  auto* overview = Gtk::make_managed<PayrollOverviewPage>(container_);
  stack_->add(*overview);
  // The bottom entry has no title because the bar is hidden there. back() and replaceTop() never
  // remove it, so pages_.back() is valid from here on.
  pages_.emplace_back(std::string(), overview);
  show_all();
  showTop();
}

// Idle callbacks made with whileAlive() capture this, so liveness ends first, before any member is
// destroyed.
PayrollView::~PayrollView() { WidgetLiveness(*this).end(); }

// Builds the page at once and puts it on top; the pages below stay in the stack with their state.
void PayrollView::open(const std::string& title, Builder build) {
  Gtk::Widget* page = build();
  stack_->add(*page);
  // A Gtk::Stack needs its child to be visible before it can be made the visible child, so this
  // comes before showTop().
  page->show_all();
  pages_.emplace_back(title, page);
  showTop();
}

// Swaps the top page, so going back skips the old one: overview, A becomes overview, B. When only
// the overview is there, it is kept and the new page opens above it.
void PayrollView::replaceTop(const std::string& title, Builder build) {
  if (pages_.size() <= 1) return open(title, std::move(build));
  Gtk::Widget* old = pages_.back().second;
  // Only the bookkeeping entry goes now; the widget stays in stack_ until the idle callback, so
  // old remains valid meanwhile.
  pages_.pop_back();
  open(title, std::move(build));
  // After the new page shows: the old one may be running the step that replaced it.
  Glib::signal_idle().connect_once(whileAlive(*this, [this, old] { discardChild(*stack_, *old); }));
}

// Does nothing on the overview. Otherwise the page below is shown first and the old one is
// discarded later, because the call may come from a handler inside the page being left.
void PayrollView::back() {
  if (pages_.size() <= 1) return;
  Gtk::Widget* old = pages_.back().second;
  pages_.pop_back();
  showTop();
  Glib::signal_idle().connect_once(whileAlive(*this, [this, old] { discardChild(*stack_, *old); }));
}

// Derives everything from the last entry of pages_, so it has to run after each push or pop.
void PayrollView::showTop() {
  stack_->set_visible_child(*pages_.back().second);
  bar_->set_visible(pages_.size() > 1);
  title_->set_text(pages_.back().first);
}

// ---- The overview ------------------------------------------------------------------

PayrollOverviewPage::PayrollOverviewPage(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("payroll-overview");
  const auto l10n = currentL10n();
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  setMargins(*content_, {.start = 16, .end = 16, .top = 16, .bottom = 96});
  cards_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  cards_->set_hexpand(true);
  cards_->set_valign(Gtk::ALIGN_START);
  summary_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  summary_->set_name("payroll-summary");
  summary_->get_style_context()->add_class("payroll-card");
  summary_->set_valign(Gtk::ALIGN_START);
  content_->pack_start(*summary_, Gtk::PACK_SHRINK);
  content_->pack_start(*cards_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With no horizontal scrolling the content must fit the page width, which is why long names are
  // ellipsized.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*content_);
  auto* empty = Gtk::make_managed<EmptyState>(
      EmptyState::Options{.icon = IconCodes::people, .title = std::string(l10n->sNoSeEncontraronUsuarios())});
  faces_ = Gtk::make_managed<AsyncContent>(*scroller, AsyncContent::Options{.name = "payroll-overview",
                                                                          .errorTitle = std::string(l10n->errorUnexpected()),
                                                                          .empty = empty});
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*faces_);
  addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevaNomina()), "payroll-create", [this] {
    // The page host is looked up at the click, not at construction, when this page is not yet in a
    // stack. Without a host the click does nothing.
    if (PayrollPages* pages = PayrollPages::of(*this)) openPayrollNewRun(*pages, container_, std::nullopt);
  });
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  faces_->showLoading();

  // The watches come last because render() uses faces_, cards_ and summary_, which must exist by
  // the first callback.
  watches_ += followInto(container_, usersStreamProvider, users_, [this] { render(); });
  watchPayrollRunsAndItems(container_, watches_, runs_, items_, [this] { render(); });
  watches_ += followKeepingValue(container_, payrollAllConfigsProvider, configs_, [this] { render(); });
}

// Ends liveness before the members go, for the layout callback that may still be queued.
PayrollOverviewPage::~PayrollOverviewPage() { WidgetLiveness(*this).end(); }

void PayrollOverviewPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kPayrollWideFrom;
  // Acts only when the width crosses the limit, so 1023 to 1024 lays out anew but 1024 to 1500
  // does not. Without this test each allocation would queue another layout.
  if (wide_ == wide) return;
  wide_ = wide;
  // Changing orientation or size requests asks for a new allocation, so it is put off until this
  // one has finished.
  Glib::signal_idle().connect_once(whileAlive(*this, [this, wide] { layOut(wide); }));
}

// Wide: the cards beside a 400-wide summary; narrow: the summary above the cards.
void PayrollOverviewPage::layOut(bool wide) {
  content_->set_orientation(wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  // The constructor packs the summary first; moving it to index 1 puts the cards on the left when
  // wide.
  content_->reorder_child(*summary_, wide ? 1 : 0);
  summary_->set_size_request(wide ? 400 : -1, -1);
  // When wide, the cards take the width left by the summary: at 1200 that is 1200 less 32 of
  // margins, 12 of spacing and 400, so about 756. When narrow, the box is vertical and expanding
  // would stretch their height instead.
  content_->child_property_expand(*cards_) = wide;
  content_->child_property_fill(*cards_) = wide;
}

// Only the users decide between loading, error, empty and content. Runs, items and configurations
// go into the calculation as they stand, so the page can appear before they arrive and is rebuilt
// when they change.
void PayrollOverviewPage::render() {
  const auto l10n = currentL10n();
  if (users_.isLoading()) return faces_->showLoading();
  if (users_.hasError()) {
    auto* text = payrollLabel(std::string(l10n->errorUnexpected()), "payroll-muted", "payroll-overview-failed");
    text->set_halign(Gtk::ALIGN_CENTER);
    return faces_->showErrorView(*text);
  }
  if (users_.value().empty()) return faces_->showEmpty();
  // Read once, so that the overview and the chart's weeks are counted from the same moment.
  const DateTime now = DateTime::fromMicroseconds(container_.read(payrollClockProvider)->nowMicroseconds());
  const PayrollOverview overview = payrollOverview(users_.value(), runs_, items_, configs_, now);

  clearChildren(*cards_);
  for (const PayrollEmployeeCard& card : overview.cards) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("payroll-employee-" + card.user.id);
    row->get_style_context()->add_class("payroll-card");
    row->pack_start(*payrollAvatar(card.user.name, 20), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = payrollLabel(card.user.name, "payroll-title");
    name->set_line_wrap(false);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    texts->pack_start(*payrollLabel(l10n->sLiquidacionesCount(card.runCount), "payroll-muted"), Gtk::PACK_SHRINK);
    if (card.paidTotal > 0) {
      texts->pack_start(*payrollLabel(l10n->sPagadoArg0(payrollMoneyText(card.paidTotal)), "payroll-muted"),
                        Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    // Stays empty for an employee without a run, and the badge is then built from no status.
    std::optional<PayrollStatus> status;
    if (card.latestRun) status = card.latestRun->status;
    auto* badge = payrollStatusBadge(status, "payroll-employee-status-" + card.user.id);
    badge->set_halign(Gtk::ALIGN_END);
    end->pack_start(*badge, Gtk::PACK_SHRINK);
    auto* open = Gtk::make_managed<Gtk::Button>(std::string(l10n->sVerNominas()));
    open->set_name("payroll-open-" + card.user.id);
    open->get_style_context()->add_class("label-small");
    // A copy for the click handler, since overview and its cards are gone once render() returns.
    const User user = card.user;
    open->signal_clicked().connect([this, user] {
      if (PayrollPages* pages = PayrollPages::of(*this)) openPayrollEmployee(*pages, container_, user);
    });
    end->pack_start(*open, Gtk::PACK_SHRINK);
    end->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*end, Gtk::PACK_SHRINK);
    cards_->pack_start(*row, Gtk::PACK_SHRINK);
  }

  clearChildren(*summary_);
  summary_->pack_start(*payrollLabel(std::string(l10n->sResumen()), "payroll-section-title"), Gtk::PACK_SHRINK);
  summary_->pack_start(*summaryCount(IconCodes::people, std::string(l10n->sEmpleado()), overview.employees, nullptr,
                                     "payroll-summary-employees"),
                       Gtk::PACK_SHRINK);
  summary_->pack_start(*summaryCount(IconCodes::receipt, std::string(l10n->sNominas()), overview.runs, nullptr,
                                     "payroll-summary-runs"),
                       Gtk::PACK_SHRINK);
  summary_->pack_start(*summaryCount(IconCodes::schedule, std::string(l10n->sBorrador()), overview.drafts,
                                     "payroll-tertiary", "payroll-summary-drafts"),
                       Gtk::PACK_SHRINK);
  summary_->pack_start(*summaryCount(IconCodes::verifiedUser, std::string(l10n->sConfirmado()), overview.confirmed,
                                     "payroll-primary", "payroll-summary-confirmed"),
                       Gtk::PACK_SHRINK);
  summary_->pack_start(*summaryCount(IconCodes::checkCircle, std::string(l10n->sPagado()), overview.paid,
                                     "payroll-secondary", "payroll-summary-paid"),
                       Gtk::PACK_SHRINK);
  // The heading is left out along with its rows when nothing has been paid under any concept.
  if (!overview.paidByConcept.empty()) {
    summary_->pack_start(*payrollLabel(std::string(l10n->sConcepto()), "payroll-strong"), Gtk::PACK_SHRINK);
    for (const PayrollConceptTotal& total : overview.paidByConcept) {
      summary_->pack_start(*summaryRow(IconCodes::notes, payrollConceptLabel(total.concept_, *l10n),
                                       *payrollMoney(container_, total.amount), nullptr, {}),
                           Gtk::PACK_SHRINK);
    }
  }
  summary_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  auto* paidLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* paidIcon = Gtk::make_managed<IconGlyph>(IconCodes::attachMoney, 18);
  paidIcon->get_style_context()->add_class("payroll-primary");
  paidLine->pack_start(*paidIcon, Gtk::PACK_SHRINK);
  paidLine->pack_start(*payrollLabel(std::string(l10n->sPagado()), "payroll-strong"), Gtk::PACK_SHRINK);
  summary_->pack_start(*paidLine, Gtk::PACK_SHRINK);
  auto* paidTotal = payrollMoney(container_, overview.paidTotal, "headline-small", "payroll-paid-total");
  paidTotal->set_halign(Gtk::ALIGN_START);
  paidTotal->get_style_context()->add_class("payroll-total");
  summary_->pack_start(*paidTotal, Gtk::PACK_SHRINK);
  if (!overview.projections.empty()) {
    summary_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    summary_->pack_start(*payrollLabel(std::string(l10n->sProyeccionDePagos()), "payroll-section-title"),
                         Gtk::PACK_SHRINK);
    // The chart receives all projections, while the list below it is limited to five.
    summary_->pack_start(*Gtk::make_managed<PayrollProjectionChart>(payrollProjectionWeeks(overview.projections, now)),
                         Gtk::PACK_SHRINK);
    // With 3 projections all 3 are listed, with 12 the first 5 in the order payrollOverview()
    // gives them.
    const std::size_t listed = std::min<std::size_t>(5, overview.projections.size());
    for (std::size_t i = 0; i < listed; ++i) {
      const PayrollProjection& projection = overview.projections[i];
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* who = payrollLabel(projection.userName, "body-small");
      who->set_line_wrap(false);
      who->set_ellipsize(Pango::ELLIPSIZE_END);
      line->pack_start(*who, Gtk::PACK_EXPAND_WIDGET);
      // Keeps the first five characters of the short date; a shorter text would be kept whole.
      line->pack_start(*payrollLabel(formatShortDate(projection.date).substr(0, 5), "payroll-muted"), Gtk::PACK_SHRINK);
      line->pack_start(*payrollMoney(container_, projection.amount, "label-large"), Gtk::PACK_SHRINK);
      summary_->pack_start(*line, Gtk::PACK_SHRINK);
    }
  }
  // New GTK widgets start hidden, so the rebuilt rows are shown before the page switches from
  // loading, empty or error to its content.
  summary_->show_all();
  cards_->show_all();
  faces_->showContent();
}

}  // namespace tarvex
