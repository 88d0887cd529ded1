// SPDX-License-Identifier: MIT
#include "features/common/filters/report_filters_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/theme/component_css.h"
#include "presentation/filters/report_filter_texts.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"

namespace tarvex {
namespace {

// Shows the date range as chips or, when narrow, as a dropdown, and lets the user pick a preset,
// clear the range or choose its first and last day in a dialog. A pick does not change range_: it
// goes to onRangeChanged_, and the bar shows it once the owner calls setRange, which rebuilds the
// layout. choice_ remembers the picked preset and is asked, with the range and the time, for the
// active one. The leading widget is handed from one layout to the next. The dialog is a coroutine
// that checks a WidgetLiveness token before it reports.
const ComponentCss reportFiltersCss("report-filters", R"(
.tarvex-filters-bar { padding: 8px 12px; }
button.tarvex-filters-clear { min-width: 0; min-height: 0; padding: 6px; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface_variant; border-radius: 16px; }
button.tarvex-filters-clear:hover { background-color: alpha(@on_surface, 0.08); }
button.tarvex-filters-dropdown { min-height: 0; padding: 8px 12px; border-radius: 8px; box-shadow: none;
  background-image: none; background-color: transparent; border: 1px solid @outline; color: @on_surface; }
.tarvex-filters-dropdown label { font-family: "Poppins"; font-size: 14px; }
.tarvex-filters-menu button { min-height: 40px; padding: 0 12px; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface; }
.tarvex-filters-menu button:hover { background-color: alpha(@on_surface, 0.08); }
.tarvex-filters-menu label { font-family: "Poppins"; font-size: 14px; }
.tarvex-filters-menu label.tarvex-filters-detail, .tarvex-filters-detail { font-size: 12px; color: @on_surface_variant; }
.tarvex-filters-calendar-title { font-family: "Poppins"; font-size: 13px; font-weight: 600; color: @on_surface_variant; }
calendar.tarvex-filters-calendar { border-radius: 12px; }
)");

// Suffixes for widget names, not for display. The custom case leaves the switch for the return
// below it.
const char* presetName(ReportDatePreset preset) {
  switch (preset) {
    case ReportDatePreset::all:
      return "all";
    case ReportDatePreset::today:
      return "today";
    case ReportDatePreset::thisWeek:
      return "thisWeek";
    case ReportDatePreset::thisMonth:
      return "thisMonth";
    case ReportDatePreset::custom:
      break;
  }
  return "custom";
}

constexpr CalendarDay kFirstPickableDay{2020, 1, 1};

// Gtk::Calendar counts months from 0 and CalendarDay from 1: March arrives as 2 and leaves as 3.
CalendarDay calendarSelection(const Gtk::Calendar& calendar) {
  guint year = 0;
  guint month = 0;
  guint day = 0;
  calendar.get_date(year, month, day);
  return {static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day)};
}

// The reverse shift, March going from 3 to 2. The month comes first because select_day picks
// within the month on display.
void selectCalendarDay(Gtk::Calendar& calendar, CalendarDay day) {
  calendar.select_month(static_cast<guint>(day.month - 1), static_cast<guint>(day.year));
  calendar.select_day(static_cast<guint>(day.day));
}

// A calendar whose choice stays within 1 January 2020 … `last`.
Gtk::Calendar* boundedCalendar(const char* name, CalendarDay initial, CalendarDay last) {
  auto* calendar = Gtk::make_managed<Gtk::Calendar>();
  calendar->set_name(name);
  calendar->get_style_context()->add_class("tarvex-filters-calendar");
  // Selected before clamp is connected, so this first day is not corrected here; the dialog caps
  // it at today before passing it in.
  selectCalendarDay(*calendar, initial);
  // Selecting the month and then the day passes through dates of its own,
  // each signalled: the guard lets only the outer call correct them.
  auto clamping = std::make_shared<bool>(false);
  // Copied into both signal connections below, which is why the flag sits behind a shared pointer:
  // each copy sees a correction that the other has begun.
  auto clamp = [calendar, last, clamping] {
    if (*clamping) return;
    *clamping = true;
    const CalendarDay chosen = calendarSelection(*calendar);
    // With last on 10 March, a click on 25 March selects 10 March again. A day within the bounds
    // passes both tests untouched.
    if (chosen < kFirstPickableDay) selectCalendarDay(*calendar, kFirstPickableDay);
    if (last < chosen) selectCalendarDay(*calendar, last);
    *clamping = false;
  };
  calendar->signal_day_selected().connect(clamp);
  // Paging to another month moves the selected date too, so this signal needs the same check.
  calendar->signal_month_changed().connect(clamp);
  return calendar;
}

// Carries the calendars from the dialog's body, which creates them, to the accept button, which
// reads them when pressed. Both hold it through a shared pointer.
struct RangeDialogCalendars {
  Gtk::Calendar* start = nullptr;
  Gtk::Calendar* end = nullptr;
};

// The custom range dialog: the first and the last day of the range, each in
// its calendar. A picked range ends at the end of its last day.
Task<void> pickReportDateRange(WidgetLiveness alive, ReportFiltersBar* bar, ReportDateRange current,
                               DateTime now, std::function<void(ReportDateRange)> onPicked) {
  auto l10n = currentL10n();
  const CalendarDay today = calendarDayOf(now);
  const CalendarDay first = current.start ? calendarDayOf(*current.start) : today;
  // An end counts only together with a start: without a start both calendars open on today, and
  // with a start alone the second one does.
  const CalendarDay last = current.start && current.end ? calendarDayOf(*current.end) : today;
  auto calendars = std::make_shared<RangeDialogCalendars>();
  // Measured once, on the whole window rather than the bar, before the dialog opens; a later
  // resize does not turn the box.
  const bool sideBySide = !Breakpoints::isNarrow(bar->get_toplevel()->get_allocated_width());
  const std::string startTitle(l10n->rangeStart());
  const std::string endTitle(l10n->sFin());
  DialogContent<ReportDateRange> body = [=](const DialogHandle<ReportDateRange>&) -> Gtk::Widget* {
    auto* box = Gtk::make_managed<Gtk::Box>(sideBySide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL,
                                            16);
    box->set_halign(Gtk::ALIGN_CENTER);
    auto column = [&](const std::string& title, Gtk::Calendar* calendar) {
      auto* part = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      auto* heading = Gtk::make_managed<Gtk::Label>(title);
      heading->get_style_context()->add_class("tarvex-filters-calendar-title");
      heading->set_xalign(0);
      part->pack_start(*heading, Gtk::PACK_SHRINK);
      part->pack_start(*calendar, Gtk::PACK_SHRINK);
      box->pack_start(*part, Gtk::PACK_SHRINK);
    };
    // A range that reaches past today opens on today: with today at 10 March, an end of 31 March
    // shows 10 March.
    calendars->start = boundedCalendar("filters-range-start", std::min(first, today), today);
    calendars->end = boundedCalendar("filters-range-end", std::min(last, today), today);
    column(startTitle, calendars->start);
    column(endTitle, calendars->end);
    box->show_all();
    return box;
  };
  const std::string cancel(l10n->commonCancel());
  const std::string accept(l10n->commonAccept());
  // Cancel closes without a value, which the wait below receives as an empty result.
  DialogContent<ReportDateRange> footer = [=](const DialogHandle<ReportDateRange>& dialog) {
    return makeDialogFooter({{.label = cancel,
                              .onPressed = [dialog] { dialog.close(); },
                              .kind = TarvexDialogActionKind::secondary,
                              .name = "filters-range-cancel"},
                             {.label = accept,
                              .onPressed =
                                  [dialog, calendars] {
                                    // Both days are read before close is called, while the
                                    // calendars still exist.
                                    dialog.close(calendarDaysRange(calendarSelection(*calendars->start),
                                                                   calendarSelection(*calendars->end)));
                                  },
                              .name = "filters-range-accept"}});
  };
  auto shown = showResponsiveDialog<ReportDateRange>(*bar, std::string(l10n->sSeleccionaUnRango()), body,
                                                     std::nullopt, footer, DialogSize::large);
  std::optional<ReportDateRange> picked = co_await std::move(shown);
  // The bar may have gone during the wait. A cancelled dialog reports nothing, so the present
  // range stays.
  if (picked && alive.alive()) onPicked(*picked);
}

}  // namespace

ReportFiltersBar::ReportFiltersBar(Options options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      range_(std::move(options.range)),
      onRangeChanged_(std::move(options.onRangeChanged)),
      leading_(options.leading),
      clock_(options.clock ? std::move(options.clock) : systemClock()),
      dialogs_(std::make_unique<AsyncScope>()) {
  set_name("report-filters-bar");
  get_style_context()->add_class("tarvex-filters-bar");
  if (leading_ != nullptr) {
    // Managed, so a container can own it; the bar's own reference on the next line keeps it alive
    // while it has no parent.
    Gtk::manage(leading_);
    leading_->reference();  // moves between the two layouts
  }
  rebuild();
}

ReportFiltersBar::~ReportFiltersBar() {
  // The tokens end first, so a dialog that finishes while dialogs_ is reset finds the bar gone.
  // The leading widget is then taken out of its layout before the bar's reference is dropped.
  WidgetLiveness(*this).end();
  dialogs_.reset();
  releaseLeading();
  if (leading_ != nullptr) leading_->unreference();
}

// Called before a layout is discarded, so the leading widget does not go with it. Without one, or
// while it has no parent, nothing happens.
void ReportFiltersBar::releaseLeading() {
  if (leading_ != nullptr && leading_->get_parent() != nullptr)
    static_cast<Gtk::Container*>(leading_->get_parent())->remove(*leading_);
}

DateTime ReportFiltersBar::now() const { return DateTime::fromMicroseconds(clock_->nowMicroseconds()); }

ReportDatePreset ReportFiltersBar::activePreset() { return choice_.active(range_, now()); }

// The owner's side of the exchange: onRangeChanged_ is not called, so an owner that answers a
// report with setRange starts no loop.
void ReportFiltersBar::setRange(ReportDateRange range) {
  range_ = std::move(range);
  rebuild();
}

void ReportFiltersBar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool compact = Breakpoints::isNarrow(offered_.settle(allocation.get_width()));
  // Nothing to do while the form stays the same or a change is already waiting. Otherwise the new
  // form is only noted here, and the children are not swapped within the allocation.
  if (compact == compact_ || relayout_.queued()) return;
  compactPending_ = compact;
  relayout_.queue();
}

void ReportFiltersBar::rebuild() {
  releaseLeading();
  if (layout_ != nullptr) discardChild(*this, *layout_);
  layout_ = compact_ ? buildCompact() : buildFull();
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  layout_->show_all();
  built_ = true;
}

// Both layouts add it only while the range has a start, with an icon of 18 in the full one and 20
// in the compact one.
Gtk::Widget* ReportFiltersBar::makeClearButton(int iconSize) {
  auto l10n = currentL10n();
  auto* clear = Gtk::make_managed<Gtk::Button>();
  clear->set_name("filters-clear");
  clear->get_style_context()->add_class("tarvex-filters-clear");
  clear->set_tooltip_text(std::string(l10n->commonClearFilter()));
  clear->set_valign(Gtk::ALIGN_CENTER);
  clear->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, iconSize));
  clear->signal_clicked().connect([this] { clearRange(); });
  return clear;
}

Gtk::Widget* ReportFiltersBar::buildFull() {
  auto l10n = currentL10n();
  // One reading of the clock serves both the highlight and the preset chips, so the two refer to
  // the same moment until the next rebuild.
  const DateTime built = now();
  const ReportDatePreset active = choice_.active(range_, built);
  auto* flow = Gtk::make_managed<WrapRow>(8);
  flow->set_name("filters-full");
  flow->set_valign(Gtk::ALIGN_CENTER);
  auto add = [flow](Gtk::Widget& item) { flow->add(item); };
  if (leading_ != nullptr) add(*leading_);

  auto* rangeChip = Gtk::make_managed<TarvexFilterChip>(
      reportRangeChipText(range_, *l10n), active == ReportDatePreset::all,
      [this] {
        // Cleared before the dialog opens, so the remembered preset is forgotten even when the
        // dialog is cancelled.
        choice_.clear();
        pickDateRange();
      },
      Gtk::make_managed<IconGlyph>(IconCodes::dateRange, 18));
  rangeChip->set_name("filters-range-chip");
  add(*rangeChip);
  for (ReportDatePreset preset : {ReportDatePreset::today, ReportDatePreset::thisWeek, ReportDatePreset::thisMonth}) {
    auto* chip = Gtk::make_managed<TarvexFilterChip>(reportDatePresetLabel(preset, *l10n), active == preset,
                                                     [this, preset, built] { choosePreset(preset, built); });
    chip->set_name(std::string("filters-preset-") + presetName(preset));
    add(*chip);
  }
  if (range_.start) add(*makeClearButton(18));
  return flow;
}

Gtk::Widget* ReportFiltersBar::buildCompact() {
  auto l10n = currentL10n();
  // One moment for all entries, so that their details agree; the click handler reads the clock
  // anew.
  const DateTime shown = now();
  const ReportDatePreset active = choice_.active(range_, shown);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_name("filters-compact");
  if (leading_ != nullptr) {
    leading_->set_margin_end(8);
    row->pack_start(*leading_, Gtk::PACK_SHRINK);
  }

  auto* dropdown = Gtk::make_managed<Gtk::MenuButton>();
  dropdown->set_name("filters-dropdown");
  dropdown->get_style_context()->add_class("tarvex-filters-dropdown");
  auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  face->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::dateRange, 18), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(reportDatePresetLabel(active, *l10n));
  label->set_name("filters-dropdown-label");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  face->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  face->pack_end(*Gtk::make_managed<IconGlyph>(IconCodes::arrowDownward, 18), Gtk::PACK_SHRINK);
  dropdown->add(*face);

  auto* menu = Gtk::make_managed<Gtk::Popover>(*dropdown);
  menu->get_style_context()->add_class("tarvex-filters-menu");
  auto* entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (ReportDatePreset preset : reportDatePresets) {
    auto* entry = Gtk::make_managed<Gtk::Button>();
    entry->set_name(std::string("filters-option-") + presetName(preset));
    entry->set_relief(Gtk::RELIEF_NONE);
    entry->add(*presetDropdownItem(preset, active, shown));
    entry->signal_clicked().connect([this, menu, preset] {
      // The menu is closed before the choice is made: choosePreset can lead the owner to call
      // setRange, which discards this layout and the menu with it.
      menu->popdown();
      choosePreset(preset, now());
    });
    entries->pack_start(*entry, Gtk::PACK_SHRINK);
  }
  // The popover is not among the layout's children, so the show_all in rebuild does not reach its
  // entries.
  entries->show_all();
  menu->add(*entries);
  dropdown->set_popover(*menu);
  row->pack_start(*dropdown, Gtk::PACK_EXPAND_WIDGET);

  if (range_.start) {
    auto* clear = makeClearButton(20);
    clear->set_margin_start(4);
    row->pack_start(*clear, Gtk::PACK_SHRINK);
  }
  return row;
}

Gtk::Widget* ReportFiltersBar::presetDropdownItem(ReportDatePreset preset, ReportDatePreset active, DateTime now) {
  auto l10n = currentL10n();
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* label = Gtk::make_managed<Gtk::Label>(reportDatePresetLabel(preset, *l10n));
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  line->pack_start(*label, Gtk::PACK_SHRINK);
  if (auto detail = reportPresetDetail(preset, active, range_, now, *l10n)) {
    auto* extra = Gtk::make_managed<Gtk::Label>(" · " + *detail);
    extra->set_name("filters-option-detail");
    extra->get_style_context()->add_class("tarvex-filters-detail");
    extra->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*extra, Gtk::PACK_SHRINK);
  }
  return line;
}

void ReportFiltersBar::choosePreset(ReportDatePreset preset, DateTime at) {
  // Stored before the report, because the owner may answer with setRange, whose rebuild asks
  // choice_ for the active preset.
  choice_.choose(preset);
  if (preset == ReportDatePreset::custom) {
    pickDateRange();
    return;
  }
  if (onRangeChanged_) onRangeChanged_(reportDatePresetRange(preset, at));
}

void ReportFiltersBar::clearRange() {
  choice_.clear();
  // An empty range has no start, so the clear button goes too once the owner hands it back.
  if (onRangeChanged_) onRangeChanged_(ReportDateRange{});
}

void ReportFiltersBar::pickDateRange() {
  const WidgetLiveness alive(*this);
  // Holds a token of its own beside the pointer to the bar, which is tested here before
  // onRangeChanged_ is read.
  auto onPicked = [this, alive](ReportDateRange picked) {
    if (alive.alive() && onRangeChanged_) onRangeChanged_(std::move(picked));
  };
  // The range goes in by value, so a setRange while the dialog is open does not move its
  // calendars. The task belongs to the bar, whose destructor resets dialogs_.
  dialogs_->spawn(pickReportDateRange(alive, this, range_, now(), onPicked));
}

}  // namespace tarvex
