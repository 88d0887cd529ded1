// SPDX-License-Identifier: MIT
#include "features/payroll/payroll_widgets.h"

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/follow_into.h"
#include "features/common/popover/info_icon.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/payroll/payroll_rules.h"

namespace tarvex {
namespace {

// Builds the small GTK pieces the payroll pages are put together from: labels, section headings,
// status badges, amounts, a day button and avatars. The builders return managed widgets, so the
// container a caller packs one into takes over its lifetime. They attach their looks by class name
// from the style sheet below, so a class renamed there must be renamed in the builders too. Two
// helpers serve the pages themselves: one finds the page stack around a widget, the other keeps a
// page's run and item lists current for as long as its subscriptions live.
const ComponentCss payrollCss("payroll", R"(
.payroll-card { background-color: @card_surface; border: 1px solid @outline_variant; border-radius: 12px; padding: 12px 14px; }
.payroll-title { color: @text_primary; font-weight: 700; }
.payroll-strong { color: @text_primary; font-weight: 600; }
.payroll-muted { color: @text_secondary; }
.payroll-primary { color: @primary; }
.payroll-secondary { color: @secondary; }
.payroll-tertiary { color: @tertiary; }
.payroll-outline { color: @outline; }
.payroll-total { color: @primary; font-weight: 800; }
.payroll-section-title { color: @text_primary; font-weight: 700; font-size: 16px; }
.payroll-badge { border-radius: 8px; padding: 2px 8px; font-size: 12px; font-weight: 600; }
.payroll-badge-draft { color: @tertiary; background-color: alpha(@tertiary, 0.12); }
.payroll-badge-confirmed { color: @primary; background-color: alpha(@primary, 0.12); }
.payroll-badge-paid { color: @secondary; background-color: alpha(@secondary, 0.12); }
.payroll-badge-none { color: @outline; background-color: alpha(@outline, 0.12); }
.payroll-avatar { color: @primary; background-color: alpha(@primary, 0.12); font-weight: 700; border-radius: 9999px; }
.payroll-avatar-large { font-size: 20px; }
.payroll-info-box { background-color: alpha(@primary, 0.08); border-radius: 8px; padding: 10px; }
.payroll-error-text { color: @error; }
.payroll-step-reached { color: @primary; font-weight: 700; }
.payroll-step { color: @text_secondary; }
.payroll-step-circle { border: 1px solid @outline_variant; border-radius: 9999px; padding: 5px; }
.payroll-step-circle.payroll-step-reached { border-color: @primary; background-color: alpha(@primary, 0.15); }
.payroll-bar { background-color: @card_surface; border-top: 1px solid @outline_variant; padding: 10px 16px; }
)");

constexpr int kPayrollContentWidth = 960;
// Both bounds are themselves allowed: 1 January 2100 can still be chosen, 2 January 2100 is
// refused by the check in payrollDayButton.
constexpr CalendarDay kPayrollFirstDay{2020, 1, 1};
constexpr CalendarDay kPayrollLastDay{2100, 1, 1};

}  // namespace

// Climbs from the widget itself through its parents and asks each whether it is also a
// PayrollPages. The two types are unrelated bases, so this needs the dynamic cast. The result
// depends on where the widget sits at the time: a page not yet packed into the tab, as in its own
// constructor, gets nullptr, so call this when an action happens.
PayrollPages* PayrollPages::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* pages = dynamic_cast<PayrollPages*>(at)) return pages;
  }
  return nullptr;
}

PayrollContent::PayrollContent(Gtk::Widget& child) : CentredColumn(kPayrollContentWidth) { add(child); }

Gtk::Label* payrollLabel(const std::string& text, const char* cssClass, const std::string& name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  if (!name.empty()) label->set_name(name);
  return label;
}

Gtk::Widget* payrollSectionHeader(int icon, const std::string& title, const std::optional<std::string>& info,
                                  Gtk::Widget* action) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->get_style_context()->add_class("payroll-primary");
  row->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* text = payrollLabel(title, "payroll-section-title");
  // payrollLabel turns wrapping on; a heading stays on one line and is cut with an ellipsis
  // instead.
  text->set_line_wrap(false);
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  // Without an info text the title takes the spare width. With one it keeps its own width so the
  // info icon stands right beside it, and the empty box packed after the icon takes the spare
  // width.
  row->pack_start(*text, info ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
  if (info) {
    row->pack_start(*Gtk::make_managed<InfoIcon>(title, *info), Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  }
  if (action != nullptr) row->pack_end(*action, Gtk::PACK_SHRINK);
  return row;
}

Gtk::Widget* payrollStatusBadge(std::optional<PayrollStatus> status, const std::string& name) {
  const auto l10n = currentL10n();
  // The icon and class for no status are the starting values. An empty optional equals none of the
  // statuses compared below, so it keeps them.
  int icon = IconCodes::hourglassEmpty;
  const char* cssClass = "payroll-badge-none";
  if (status == PayrollStatus::draft) {
    icon = IconCodes::schedule;
    cssClass = "payroll-badge-draft";
  } else if (status == PayrollStatus::confirmed) {
    icon = IconCodes::verifiedUser;
    cssClass = "payroll-badge-confirmed";
  } else if (status == PayrollStatus::paid) {
    icon = IconCodes::checkCircle;
    cssClass = "payroll-badge-paid";
  }
  auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  badge->get_style_context()->add_class("payroll-badge");
  badge->get_style_context()->add_class(cssClass);
  badge->pack_start(*Gtk::make_managed<IconGlyph>(icon, 14), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(payrollStatusLabel(status, *l10n));
  // The name goes to the inner label, not to the badge box, so a lookup by name finds the widget
  // that holds the text. Badges built without a name all share the default one.
  label->set_name(name.empty() ? "payroll-status-badge" : name);
  badge->pack_start(*label, Gtk::PACK_SHRINK);
  badge->set_halign(Gtk::ALIGN_START);
  badge->set_valign(Gtk::ALIGN_CENTER);
  return badge;
}

Gtk::Widget* payrollMoney(ProviderContainer& container, double amount, const std::string& textClass,
                          const std::string& name) {
  auto* text = Gtk::make_managed<CurrencyText>(
      container, amount, CurrencyText::Options{.prefix = "$", .showHint = true, .textClass = textClass, .xalign = 1});
  if (!name.empty()) text->set_name(name);
  text->set_valign(Gtk::ALIGN_CENTER);
  return text;
}

// The popover keeps its calendar between openings, so it reopens at the day last marked there, not
// at `day`. The button's text is not changed after a choice; the caller has to do that from
// `onChosen`.
Gtk::Button* payrollDayButton(int icon, const std::string& text, CalendarDay day,
                              std::function<void(CalendarDay)> onChosen, const std::string& name) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  line->pack_start(*Gtk::make_managed<IconGlyph>(icon, 16), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name + "-label");
  line->pack_start(*label, Gtk::PACK_SHRINK);
  button->add(*line);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*button);
  auto* calendar = Gtk::make_managed<Gtk::Calendar>();
  calendar->set_name(name + "-calendar");
  // Gtk::Calendar counts months from 0 and CalendarDay from 1: March goes in as 2 and comes back
  // as 2 + 1 = 3 in the handler. The month is set before the day so that the day is marked in the
  // right month.
  calendar->select_month(static_cast<guint>(day.month - 1), static_cast<guint>(day.year));
  calendar->select_day(static_cast<guint>(day.day));
  // Popping up the popover shows the popover but not its child, so the calendar is made visible
  // here.
  calendar->show();
  popover->add(*calendar);
  // A single click only marks a day, which leaves room to browse; the double click is what
  // chooses.
  calendar->signal_day_selected_double_click().connect([popover, calendar, onChosen] {
    guint year = 0, month = 0, dayOfMonth = 0;
    calendar->get_date(year, month, dayOfMonth);
    CalendarDay chosen{static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(dayOfMonth)};
    popover->popdown();
    // The calendar itself can be moved to any year, so the range is enforced here. The popover is
    // already closed by then: a day outside the range closes it without calling `onChosen`.
    if (chosen < kPayrollFirstDay || kPayrollLastDay < chosen) return;
    onChosen(chosen);
  });
  button->signal_clicked().connect([popover] { popover->popup(); });
  return button;
}

Gtk::Widget* payrollAvatar(const std::string& name, int radius) {
  const Glib::ustring text(name);
  // Glib::ustring indexes by character, not by byte, so "élodie" gives "É" and not half of a UTF-8
  // sequence.
  const std::string letter = text.empty() ? "?" : Glib::ustring(1, text[0]).uppercase().raw();
  auto* label = Gtk::make_managed<Gtk::Label>(letter);
  label->get_style_context()->add_class("payroll-avatar");
  // The radius is half the side in pixels: 26 makes a 52 by 52 avatar with the larger letter, 25 a
  // 50 by 50 one without it.
  if (radius >= 26) label->get_style_context()->add_class("payroll-avatar-large");
  label->set_size_request(radius * 2, radius * 2);
  label->set_valign(Gtk::ALIGN_CENTER);
  return label;
}

// `runs` and `items` are written through references, so they must outlive `watches`; a class
// holding all three should declare the bag after the lists, so that it is destroyed first. The
// lists arrive separately, so `changed` must cope with new runs beside older or still empty items.
void watchPayrollRunsAndItems(ProviderContainer& container, SubscriptionBag& watches, std::vector<PayrollRun>& runs,
                              std::vector<PayrollItem>& items, const std::function<void()>& changed) {
  watches += followKeepingValue(container, payrollRunsProvider, runs, changed);
  watches += followKeepingValue(container, payrollAllItemsProvider, items, changed);
}

}  // namespace tarvex
