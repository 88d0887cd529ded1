// SPDX-License-Identifier: MIT
#include "features/reports/recommendations_view.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/layout/scrolled_column.h"
#include "features/common/theme/component_css.h"
#include "features/reports/report_icons.h"
#include "presentation/reports/recommendations_provider.h"

namespace tarvex {
namespace {

// The view listens to recommendationsProvider and rebuilds its whole column for each value it is
// given. render chooses one face: a spinner, an error, an empty notice, or the advice in up to
// three groups with a banner when something is above low priority. A priority becomes an array
// index through priorityRank, turns back into a priority by a cast, and becomes a CSS suffix
// through tone. The enum order, the header table and the class names below therefore have to stay
// in step.
const ComponentCss recommendationsCss("recommendations", R"(
box.rec-banner-high { background-color: alpha(@error, 0.08); border: 1px solid alpha(@error, 0.3); border-radius: 12px; padding: 16px; color: alpha(@error, 0.8); font-size: 13px; font-weight: 600; }
box.rec-banner-medium { background-color: alpha(@tertiary, 0.08); border: 1px solid alpha(@tertiary, 0.3); border-radius: 12px; padding: 16px; color: alpha(@tertiary, 0.8); font-size: 13px; font-weight: 600; }
.rec-header-high { color: @error; font-size: 13px; font-weight: 700; }
.rec-header-medium { color: @tertiary; font-size: 13px; font-weight: 700; }
.rec-header-low { color: @primary; font-size: 13px; font-weight: 700; }
box.rec-card-high { background-color: alpha(@error, 0.06); border: 1px solid alpha(@error, 0.2); border-radius: 12px; padding: 14px; }
box.rec-card-medium { background-color: alpha(@tertiary, 0.06); border: 1px solid alpha(@tertiary, 0.2); border-radius: 12px; padding: 14px; }
box.rec-card-low { background-color: alpha(@primary, 0.06); border: 1px solid alpha(@primary, 0.2); border-radius: 12px; padding: 14px; }
.rec-icon-high { color: @error; background-color: alpha(@error, 0.12); border-radius: 8px; padding: 8px; }
.rec-icon-medium { color: @tertiary; background-color: alpha(@tertiary, 0.12); border-radius: 8px; padding: 8px; }
.rec-icon-low { color: @primary; background-color: alpha(@primary, 0.12); border-radius: 8px; padding: 8px; }
.rec-title { font-size: 14px; font-weight: 700; color: @on_surface; }
.rec-description { font-size: 12px; color: @on_surface_variant; }
.rec-placeholder { color: @on_surface_variant; }
)");

// The result is a suffix for both class names and group widget names, so each word needs its
// matching rules in the stylesheet. Low leaves the switch and shares the final return, which also
// catches a value outside the enum.
const char* tone(RecommendationPriority priority) {
  switch (priority) {
    case RecommendationPriority::high: return "high";
    case RecommendationPriority::medium: return "medium";
    case RecommendationPriority::low: break;
  }
  return "low";
}

// Shared by the error and empty faces. Only the icon's class varies between them; the text keeps
// the placeholder colour, so an error shows its tone in the icon alone.
Gtk::Widget* centred(int icon, const std::string& text, const std::string& name, const char* iconClass) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name(name);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_halign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 48);
  glyph->get_style_context()->add_class(iconClass);
  box->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("rec-placeholder");
  box->pack_start(*label, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* card(const Recommendation& r) {
  // A std::string is needed here because "rec-card-" + t would not compile with two C strings.
  const std::string t = tone(r.priority);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  box->set_name("recommendation-card");
  box->get_style_context()->add_class("rec-card-" + t);
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon(r.icon), 20);
  icon->get_style_context()->add_class("rec-icon-" + t);
  // Without this the icon would be stretched to the height of the card, tinted background
  // included, when the texts wrap over several lines.
  icon->set_valign(Gtk::ALIGN_START);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // A braced list needs elements of one type. The two literals differ in length, but std::pair
  // deduces const char* for both, so the pairs match.
  for (const auto& [text, cssClass] : {std::pair{r.title, "rec-title"}, std::pair{r.description, "rec-description"}}) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->get_style_context()->add_class(cssClass);
    label->set_xalign(0);
    label->set_line_wrap(true);
    texts->pack_start(*label, Gtk::PACK_SHRINK);
  }
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

}  // namespace

RecommendationsView::RecommendationsView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("recommendations");
  // This must come before listen, since render uses column_ without a null check.
  column_ = packScrolledColumn(*this, 0, 16);
  // The callback captures this, so the subscription is held in a member and cannot be left behind
  // when the view goes.
  subscription_ = container.listen(
      recommendationsProvider, [this](const AsyncValue<std::vector<Recommendation>>& list) { render(list); }, {}, true);
  show_all();
}

// The destructor body runs before subscription_ and the Gtk::Box base are destroyed, so liveness
// ends while the widget is still whole.
RecommendationsView::~RecommendationsView() { WidgetLiveness(*this).end(); }

void RecommendationsView::render(const AsyncValue<std::vector<Recommendation>>& value) {
  const auto l10n = currentL10n();
  // Nothing is carried over between values, so no pointer to a child of column_ may be kept across
  // calls.
  clearChildren(*column_);
  // The order of the tests matters: value() is read only after both loading and error have been
  // ruled out.
  if (value.isLoading()) {
    auto* spinner = runningSpinner("recommendations-loading", 48, 240);
    column_->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  } else if (value.hasError()) {
    column_->pack_start(*centred(reportIcon("error_outline"), std::string(l10n->sErrorAlCargarRecomendaciones()),
                                 "recommendations-error", "rec-header-high"),
                        Gtk::PACK_EXPAND_WIDGET);
  } else if (value.value().empty()) {
    column_->pack_start(*centred(reportIcon("lightbulb"), std::string(l10n->sNoHayRecomendacionesDisponibles()),
                                 "recommendations-empty", "rec-placeholder"),
                        Gtk::PACK_EXPAND_WIDGET);
  } else {
    // push_back keeps the incoming order inside each group. For low, high, low, medium, high the
    // sizes become 2, 1 and 2. priorityRank must stay within 0 to 2, because the index is not
    // checked.
    std::vector<Recommendation> groups[3];
    for (const Recommendation& r : value.value()) groups[priorityRank(r.priority)].push_back(r);
    const auto high = static_cast<std::int64_t>(groups[0].size());
    const auto medium = static_cast<std::int64_t>(groups[1].size());
    // Any high item decides the look: 2 high and 1 medium give the high banner with both counts, 0
    // high and 3 medium give the medium banner with 3. Low items alone give no banner.
    if (high > 0 || medium > 0) {
      auto* banner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      banner->set_name("recommendations-banner");
      banner->get_style_context()->add_class(high > 0 ? "rec-banner-high" : "rec-banner-medium");
      banner->set_margin_bottom(16);
      banner->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon(high > 0 ? "priority_high" : "info_outline"), 24),
                         Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(high > 0 ? l10n->recAlertsSummaryBoth(high, medium)
                                                          : l10n->recAlertsSummaryMedium(medium));
      text->set_name("recommendations-banner-text");
      text->set_xalign(0);
      text->set_line_wrap(true);
      banner->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      column_->pack_start(*banner, Gtk::PACK_SHRINK);
    }
    // Indexed by the same g as groups, so the entries must stay in the order high, medium, low.
    const std::pair<const char*, std::string> headers[3] = {
        {"priority_high", std::string(l10n->sAlertasPrioritarias())},
        {"warning_amber", std::string(l10n->sRecomendacionesImportantes())},
        {"info_outline", std::string(l10n->commonInfo())}};
    // Records whether a group has been packed yet, so that the top margin goes only between
    // groups. With no high items, medium starts flush and low gets the 8.
    bool shown = false;
    for (int g = 0; g < 3; ++g) {
      if (groups[g].empty()) continue;
      // The cast is right only while the enum's values equal the ranks used to fill groups: 0
      // high, 1 medium, 2 low. Otherwise a group would carry another priority's name and colours.
      const std::string t = tone(static_cast<RecommendationPriority>(g));
      auto* group = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      group->set_name("recommendations-group-" + t);
      if (shown) group->set_margin_top(8);
      auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      header->get_style_context()->add_class("rec-header-" + t);
      header->pack_start(*Gtk::make_managed<IconGlyph>(reportIcon(headers[g].first), 16), Gtk::PACK_SHRINK);
      auto* title = Gtk::make_managed<Gtk::Label>(headers[g].second);
      title->get_style_context()->add_class("rec-header-" + t);
      header->pack_start(*title, Gtk::PACK_SHRINK);
      header->set_margin_bottom(8);
      group->pack_start(*header, Gtk::PACK_SHRINK);
      for (const Recommendation& r : groups[g]) {
        Gtk::Widget* c = card(r);
        // The last card of a group has this margin too, so it adds to the 8 above the next group.
        c->set_margin_bottom(12);
        group->pack_start(*c, Gtk::PACK_SHRINK);
      }
      column_->pack_start(*group, Gtk::PACK_SHRINK);
      shown = true;
    }
  }
  // GTK 3 widgets start hidden, and the show_all in the constructor covers only the children that
  // existed then. Without this call a later rebuild would leave the column blank.
  column_->show_all();
}

}  // namespace tarvex
