// SPDX-License-Identifier: MIT
#include "features/common/kpi/kpi_card.h"

#include <gtkmm/label.h>

#include "features/common/currency/currency_text.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/shrink_to_fit_label.h"
#include "features/common/popover/info_icon.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"

namespace tarvex {
namespace {

// Builds a card from top to bottom: a title row with an icon and optional info icon, then the
// figure, then an optional chart. The constructor does all the work and keeps no pointers to the
// parts, so a card is not updated in place through this class. Options that compete are settled by
// fixed precedence, for the icon as well as for the figure. Child widget names are derived from
// the card's own name.
const ComponentCss kpiCardCss("kpi_card", R"(
box.kpi-card { padding: 16px; }
.kpi-card-title { color: @on_surface_variant; }
.kpi-card-value { color: @on_surface; font-weight: 700; }
.kpi-accent-primaryContainer { color: @primary_container; }
.kpi-accent-primary { color: @primary; }
.kpi-accent-tertiary { color: @tertiary; }
.kpi-accent-error { color: @error; }
.kpi-accent-warning { color: @warning_amber; }
)");

const char* accentClass(KpiAccent accent) {
  switch (accent) {
    case KpiAccent::primary: return "kpi-accent-primary";
    case KpiAccent::tertiary: return "kpi-accent-tertiary";
    case KpiAccent::error: return "kpi-accent-error";
    case KpiAccent::warning: return "kpi-accent-warning";
    // Leaves the switch for the return below, which also covers a value outside the enum, so the
    // icon has an accent class in either case.
    case KpiAccent::primaryContainer: break;
  }
  return "kpi-accent-primaryContainer";
}

}  // namespace

KpiCard::KpiCard(ProviderContainer* container, Options options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  set_name(options.name);
  get_style_context()->add_class("tarvex-card");
  get_style_context()->add_class("kpi-card");
  set_valign(Gtk::ALIGN_START);

  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // A given widget wins over icon, tint and color, and keeps its own name: "-icon" is set only on
  // the glyph built here.
  if (options.iconWidget != nullptr) {
    titleRow->pack_start(*options.iconWidget, Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<IconGlyph>(options.icon, 24);
    // The tint replaces the accent class instead of being added to it, so the two colours do not
    // compete.
    if (options.tint) {
      icon->setColour(*options.tint);
    } else {
      icon->get_style_context()->add_class(accentClass(options.color));
    }
    icon->set_name(options.name + "-icon");
    titleRow->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  auto* title = Gtk::make_managed<Gtk::Label>(options.title);
  title->set_name(options.name + "-title");
  applyTextStyle(*title, TextStyle::labelMedium);
  title->get_style_context()->add_class("kpi-card-title");
  title->set_xalign(0);
  // A long title wraps within the width left between the icon and the info icon.
  title->set_line_wrap(true);
  titleRow->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  if (options.info) titleRow->pack_start(*Gtk::make_managed<InfoIcon>(options.title, *options.info), Gtk::PACK_SHRINK);
  pack_start(*titleRow, Gtk::PACK_SHRINK);

  // Both are needed, since CurrencyText takes the container by reference. An amount with a null
  // container falls back to the text in value.
  if (options.amount && container != nullptr) {
    auto* amount = Gtk::make_managed<CurrencyText>(
        *container, *options.amount,
        CurrencyText::Options{
            .prefix = "$", .showHint = true, .textClass = std::string("headline-medium"), .shrinkToFit = true});
    amount->set_name(options.name + "-value");
    amount->get_style_context()->add_class("kpi-card-value");
    pack_start(*amount, Gtk::PACK_SHRINK);
  } else {
    auto* value = Gtk::make_managed<ShrinkToFitLabel>(options.value);
    value->set_name(options.name + "-value");
    applyTextStyle(*value, TextStyle::headlineMedium);
    value->get_style_context()->add_class("kpi-card-value");
    pack_start(*value, Gtk::PACK_SHRINK);
  }
  if (options.chart != nullptr) pack_start(*options.chart, Gtk::PACK_SHRINK);
  // Also shows the icon widget and chart passed in, unless they are set to no-show-all.
  show_all();
}

}  // namespace tarvex
