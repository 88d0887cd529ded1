// SPDX-License-Identifier: MIT
#include "features/common/filters/report_filters_bar.h"

#include <gtest/gtest.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/layout/chips.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "support/local_time.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::localTime;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// A screen that owns the range: it stores every change and hands it back.
struct FilteredScreen {
  ReportDateRange range;
  std::vector<ReportDateRange> changes;
  std::unique_ptr<ReportFiltersBar> bar;

  // The callback captures this and uses bar, so the screen must stay where it was built, and the
  // bar must not report a change while it is still being constructed.
  FilteredScreen(ReportDateRange initial, std::shared_ptr<Clock> clock) : range(std::move(initial)) {
    bar = std::make_unique<ReportFiltersBar>(ReportFiltersBar::Options{
        .range = range,
        .onRangeChanged =
            [this](ReportDateRange next) {
              changes.push_back(next);
              range = next;
              bar->setRange(next);
            },
        .clock = std::move(clock)});
  }
};

// The clock counts microseconds since the epoch, so the local time is converted to that instant.
// Tests pick the day through it instead of depending on the real date.
std::shared_ptr<testing::ManualClock> clockAt(DateTime now) {
  return std::make_shared<testing::ManualClock>(
      Clock::TimePoint(std::chrono::microseconds(now.microsecondsSinceEpoch())));
}

// A chip that is not in the tree counts as not selected, so the answer alone does not tell an
// absent chip from an idle one.
bool chipSelected(Gtk::Widget& root, const std::string& name) {
  auto* chip = findAs<TarvexFilterChip>(root, name);
  return chip != nullptr && chip->isSelected();
}

// Gives the selected chips in the fixed order of this list. Comparing with a single name therefore
// also checks that the other three are off.
std::vector<std::string> selectedChips(Gtk::Widget& root) {
  std::vector<std::string> names;
  for (const char* name :
       {"filters-range-chip", "filters-preset-today", "filters-preset-thisWeek", "filters-preset-thisMonth"})
    if (chipSelected(root, name)) names.push_back(name);
  return names;
}

class ReportFiltersBarWidget : public ::testing::Test {
 protected:
  void SetUp() override { installAppTheme(ThemeBrightness::light); }
  // A POSIX zone rule: one hour ahead of UTC, two from the last Sunday of March to the last Sunday
  // of October. In 2026 summer time starts on 29 March, so the March days used below are in winter
  // time and the April ones in summer time.
  testing::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(ReportFiltersBarWidget, FullLayoutHighlightsTheActivePresetAndReportsEveryChange) {
  const DateTime now = localTime(2026, 3, 18, 10, 30);  // a Wednesday
  // An empty range has no start and no end and stands for all dates.
  FilteredScreen screen({}, clockAt(now));
  TestWindow window(900, 200);
  window.show(*screen.bar);
  ASSERT_NE(findByName(*screen.bar, "filters-full"), nullptr);
  EXPECT_FALSE(screen.bar->isCompact());
  EXPECT_EQ(findAs<Gtk::Label>(*findByName(*screen.bar, "filters-range-chip"), "filter-chip-label")->get_text(),
            std::string(currentL10n()->sTodasLasFechas()));
  EXPECT_EQ(selectedChips(*screen.bar), std::vector<std::string>{"filters-range-chip"});
  EXPECT_EQ(findByName(*screen.bar, "filters-clear"), nullptr);

  const DateTime endOfToday = endOfCalendarDay(calendarDayOf(now));  // later sales of today still count
  // One press and the state expected after it. The steps run on the same bar, so each starts from
  // what the one before left; clearing comes last because its button is there only while a range
  // is set.
  struct Step {
    const char* press;
    ReportDateRange range;
    std::vector<std::string> selected;
  };
  // Weeks start on Monday: from Wednesday 18 March the week begins on the 16th. The presets differ
  // in their start and share the end of today.
  const Step steps[] = {
      {"filters-preset-thisWeek", {localTime(2026, 3, 16), endOfToday, ReportDatePreset::thisWeek},
       {"filters-preset-thisWeek"}},
      {"filters-preset-today", {localTime(2026, 3, 18), endOfToday, ReportDatePreset::today}, {"filters-preset-today"}},
      {"filters-preset-thisMonth", {localTime(2026, 3, 1), endOfToday, ReportDatePreset::thisMonth},
       {"filters-preset-thisMonth"}},
      {"filters-clear", {}, {"filters-range-chip"}},
  };
  for (const Step& step : steps) {
    // Looked up by name at each step instead of being kept, since the clear button comes and goes
    // with the range.
    clickCentre(*findByName(*screen.bar, step.press));
    ASSERT_FALSE(screen.changes.empty());
    EXPECT_EQ(screen.changes.back(), step.range) << step.press;
    EXPECT_EQ(selectedChips(*screen.bar), step.selected) << step.press;
    EXPECT_EQ(findByName(*screen.bar, "filters-clear") != nullptr, step.range.start.has_value());
  }
  // Four presses give four changes. The screen answers each one with setRange, so this also checks
  // that setRange does not report a change of its own; otherwise the two would feed each other.
  EXPECT_EQ(screen.changes.size(), 4u);
}

TEST_F(ReportFiltersBarWidget, TodayOnTheFirstOfTheMonthStaysTodayWhileTheRangeNamesIt) {
  // On the first of a month, today and this month cover the same days, 1 April to the end of 1
  // April. The dates cannot tell the two presets apart, so the name carried in the range has to
  // decide.
  const DateTime first = localTime(2026, 4, 1, 9);
  FilteredScreen screen({}, clockAt(first));
  TestWindow window(900, 200);
  window.show(*screen.bar);
  clickCentre(*findByName(*screen.bar, "filters-preset-today"));
  EXPECT_EQ(selectedChips(*screen.bar), std::vector<std::string>{"filters-preset-today"});

  // A bar built again from the same range (another tab's), without the
  // choice: the range names today. The same days naming nothing read as
  // this month.
  ReportFiltersBar fresh({.range = screen.range, .onRangeChanged = [](ReportDateRange) {}, .clock = clockAt(first)});
  TestWindow second(900, 200);
  second.show(fresh);
  EXPECT_EQ(selectedChips(fresh), std::vector<std::string>{"filters-preset-today"});
  // Only start and end are copied, which leaves out the preset's name and makes the bar judge by
  // the days.
  ReportFiltersBar days({.range = {screen.range.start, screen.range.end},
                         .onRangeChanged = [](ReportDateRange) {},
                         .clock = clockAt(first)});
  TestWindow fourth(900, 200);
  fourth.show(days);
  EXPECT_EQ(selectedChips(days), std::vector<std::string>{"filters-preset-thisMonth"});

  // Yesterday's today, kept by the screen, is no preset now.
  const DateTime later = localTime(2026, 4, 2, 9);
  ReportFiltersBar nextDay({.range = screen.range, .onRangeChanged = [](ReportDateRange) {}, .clock = clockAt(later)});
  TestWindow third(900, 200);
  third.show(nextDay);
  // The range still covers 1 April, while on 2 April both today and this month end a day later. No
  // preset fits, and the range chip is not lit for a custom range either.
  EXPECT_TRUE(selectedChips(nextDay).empty());
  EXPECT_EQ(nextDay.activePreset(), ReportDatePreset::custom);
}

TEST_F(ReportFiltersBarWidget, CompactLayoutOffersThePresetsInADropDown) {
  const DateTime now = localTime(2026, 3, 22, 18);  // a Sunday
  FilteredScreen screen({}, clockAt(now));
  // A phone's height: the presets' menu opens below the bar and fits, as on
  // a device (a popover is clipped to its window).
  TestWindow window(420, 640);
  // The bar at the top of the phone's screen, as a screen places it: alone in
  // the window it would stretch to the window's height, with no room for the
  // menu above or below it.
  screen.bar->set_valign(Gtk::ALIGN_START);
  window.show(*screen.bar);
  // The layout follows the width the bar is given, so the compact form is waited for and not
  // expected at once.
  ASSERT_TRUE(runUntil([&] { return findByName(*screen.bar, "filters-compact") != nullptr; }));
  EXPECT_TRUE(screen.bar->isCompact());
  // Finds the label anew at each call, so the check also holds if the bar has rebuilt its
  // contents.
  auto label = [&] { return std::string(findAs<Gtk::Label>(*screen.bar, "filters-dropdown-label")->get_text()); };
  auto l10n = currentL10n();
  EXPECT_EQ(label(), std::string(l10n->sTodasLasFechas()));

  auto* dropdown = findAs<Gtk::MenuButton>(*screen.bar, "filters-dropdown");
  clickCentre(*dropdown);
  Gtk::Popover* menu = dropdown->get_popover();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(runUntil([&] { return menu->get_mapped(); }));
  // An option without a detail label reads as empty text, which is what the option for all dates
  // is expected to give.
  auto detailOf = [&](const char* option) {
    auto* detail = findAs<Gtk::Label>(*findByName(*menu, option), "filters-option-detail");
    return detail != nullptr ? std::string(detail->get_text()) : std::string();
  };
  EXPECT_EQ(detailOf("filters-option-all"), "");
  EXPECT_EQ(detailOf("filters-option-today"), " · 22/03/2026");
  // The clock stands on a Sunday, the last day of its week, so the week begins six days back, on
  // the 16th. A week starting on Sunday would show a single day here.
  EXPECT_EQ(detailOf("filters-option-thisWeek"), " · 16/03/2026 - 22/03/2026");
  EXPECT_EQ(detailOf("filters-option-custom"), " · " + std::string(l10n->sSeleccionaUnRango()));
  Gtk::Widget* option = findByName(*menu, "filters-option-thisWeek");
  // A mapped menu may still have options without their final size. The click aims at the centre of
  // the allocation, so it waits until the option is wider than the initial one pixel.
  ASSERT_TRUE(runUntil([&] { return widgettest::isShown(*option) && option->get_allocated_width() > 1; }));
  clickCentre(*option);
  ASSERT_EQ(screen.changes.size(), 1u);
  EXPECT_EQ(screen.changes.back(),
            (ReportDateRange{localTime(2026, 3, 16), endOfCalendarDay(calendarDayOf(now)), ReportDatePreset::thisWeek}));
  EXPECT_EQ(label(), std::string(l10n->commonThisWeek()));
  ASSERT_NE(findByName(*screen.bar, "filters-clear"), nullptr);

  // A picked range of other days reads as the range.
  screen.bar->setRange({localTime(2026, 2, 3), localTime(2026, 2, 9)});
  EXPECT_EQ(label(), std::string(l10n->sRango()));
  // The menu is fetched again because the one opened above may not be the one that belongs to the
  // new range.
  Gtk::Popover* again = findAs<Gtk::MenuButton>(*screen.bar, "filters-dropdown")->get_popover();
  EXPECT_EQ(std::string(findAs<Gtk::Label>(*findByName(*again, "filters-option-custom"), "filters-option-detail")
                            ->get_text()),
            " · 03/02/2026 - 09/02/2026");

  // Widening the window brings the full layout.
  window.resize(900, 200);
  // A resize takes effect only once the main loop has run, hence the wait for the new layout.
  EXPECT_TRUE(runUntil([&] { return findByName(*screen.bar, "filters-full") != nullptr; }));
}

TEST_F(ReportFiltersBarWidget, ThePickedRangeEndsWithItsLastDayAndThisMonthsDaysReadAsThisMonth) {
  const DateTime now = localTime(2026, 3, 18, 10);
  FilteredScreen screen({}, clockAt(now));
  TestWindow window(900, 700);
  window.show(*screen.bar);
  clickCentre(*findByName(*screen.bar, "filters-range-chip"));
  Gtk::Calendar* start = nullptr;
  // The assignment is the condition: it stays null until the picker's calendar appears and leaves
  // start set when the wait ends. The picker is searched for in the window's overlay, not inside
  // the bar.
  ASSERT_TRUE(runUntil([&] { return (start = findAs<Gtk::Calendar>(window.overlay(), "filters-range-start")); }));
  auto* end = findAs<Gtk::Calendar>(window.overlay(), "filters-range-end");
  // Days after today cannot be picked.
  end->select_month(3, 2026);
  // Gtk::Calendar counts months from 0, so the 3 above is April. The 20th of April lies after the
  // clock's 18 March, and the calendar is expected to fall back to that day.
  end->select_day(20);
  guint year = 0, month = 0, day = 0;
  end->get_date(year, month, day);
  // The month is raised by one to compare it as a calendar month: 2 read back from the widget is
  // March.
  EXPECT_EQ(std::make_tuple(year, month + 1, day), std::make_tuple(2026u, 3u, 18u));
  start->select_day(1);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(window.overlay(), "filters-range-accept"));
  ASSERT_TRUE(runUntil([&] { return !screen.changes.empty(); }));
  EXPECT_EQ(screen.changes.back().start, localTime(2026, 3, 1));
  // The end is the last millisecond of 18 March: the following midnight minus one. Ending at the
  // midnight that opens the 18th would leave out that day's movements.
  EXPECT_EQ(screen.changes.back().end->millisecondsSinceEpoch(), localTime(2026, 3, 19).millisecondsSinceEpoch() - 1);
  EXPECT_EQ(selectedChips(*screen.bar), std::vector<std::string>{"filters-preset-thisMonth"});
}

struct MovementLine {
  std::string product;
  std::string kind;
  double quantity = 0;
  DateTime when;
  bool operator==(const MovementLine&) const = default;
};

// Checks only that the last row is built; the picture it saves is for looking at.
TEST_F(ReportFiltersBarWidget, ScreenshotOfATableUnderItsFilterBar) {
  const DateTime now = localTime(2026, 3, 18, 10);
  FilteredScreen screen({localTime(2026, 3, 1), now}, clockAt(now));
  const char* products[] = {"Harina de trigo", "Azúcar moreno", "Leche entera", "Huevos camperos", "Mantequilla",
                            "Levadura fresca", "Sal marina", "Aceite de oliva", "Chocolate negro", "Nata líquida",
                            "Almendra molida", "Canela en rama", "Miel de azahar", "Vainilla", "Queso fresco"};
  std::vector<MovementLine> lines;
  for (int i = 0; i < 15; ++i)
    lines.push_back({products[i], i % 3 == 0 ? "Salida" : "Entrada", 2.5 * (i + 1), localTime(2026, 3, 1 + i, 9 + i % 8)});
  // Sorting works on typed values, not on the shown text. As text, 10.00 would come before 2.50,
  // and dates written day first would mix up the months.
  std::vector<SortableColumn<MovementLine>> columns{
      {.label = "Producto", .sortValue = [](const MovementLine& m) { return TableSortValue(m.product); }},
      {.label = "Tipo", .sortValue = [](const MovementLine& m) { return TableSortValue(m.kind); }},
      {.label = "Cantidad",
       .sortValue = [](const MovementLine& m) { return TableSortValue(m.quantity); },
       .numeric = true},
      {.label = "Fecha", .sortValue = [](const MovementLine& m) { return TableSortValue(m.when); },
       .displayValue = [](const MovementLine& m) { return formatShortDate(m.when); }},
  };
  // The table's export target points at this container, so it is declared first and destroyed
  // after the table.
  ProviderContainer container;
  SortableDataTable<MovementLine> table(
      lines, columns,
      {.cellBuilder =
           [](const MovementLine& m, std::size_t column) -> Gtk::Widget* {
             char quantity[32];
             std::snprintf(quantity, sizeof quantity, "%.2f", m.quantity);
             const std::string text = column == 0   ? m.product
                                      : column == 1 ? m.kind
                                      : column == 2 ? std::string(quantity)
                                                    : formatShortDate(m.when);
             // A managed label is owned by the container it is added to, so the builder can return
             // a plain pointer.
             return Gtk::make_managed<Gtk::Label>(text);
           },
       .initialSortColumn = 3,
       .initialSortAscending = false,
       .exportTarget = TableExportTarget{&container, "Movimientos", std::nullopt}});
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  page.pack_start(*screen.bar, Gtk::PACK_SHRINK);
  page.pack_start(table, Gtk::PACK_EXPAND_WIDGET);
  TestWindow window(1000, 900);
  window.show(page);
  // Rows are numbered from 0, so row 14 is the last of the fifteen.
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-14") != nullptr; }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "table_with_filter_bar.png");
}

}  // namespace
}  // namespace tarvex
