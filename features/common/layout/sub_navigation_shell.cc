// SPDX-License-Identifier: MIT
#include "features/common/layout/sub_navigation_shell.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/brand_gradient.h"
#include "features/common/layout/chips.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/clock_tween.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/css_class.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/breakpoints.h"
#include "presentation/layout/tabs_router.h"

namespace tarvex {
namespace {

// Builds a section's rail, header band and chip strip once, then shows, hides and restyles them as
// the width, the collapse choice or the active page changes. Each allocation settles the width and
// passes it with the choice to applyLayout, which returns early if that layout already stands.
// Clicks do not restyle anything themselves: they set the router's index or the collapse provider,
// and the listeners registered in the constructor call showSelection or applyLayout. Both of those
// read the member pointers and destinations_ that the build methods fill, so building comes first.
const ComponentCss subNavigationCss("sub-navigation", R"(
box.tarvex-subnav-rail { background-color: @surface; }
separator.tarvex-subnav-divider { min-width: 1px; background-color: @outline_variant; }
box.tarvex-subnav-band { color: @readable_on_primary; }
box.tarvex-subnav-band label.tarvex-subnav-title { font-family: "Poppins"; font-size: 20px; font-weight: 700; }
button.tarvex-subnav-collapse { color: @readable_on_primary; min-width: 32px; min-height: 32px; padding: 0;
  border: none; box-shadow: none; background-image: none; background-color: transparent; }
button.tarvex-subnav-collapse:hover { background-color: alpha(@readable_on_primary, 0.12); }
button.tarvex-subnav-destination { padding: 4px 8px; margin: 2px 0; border: none; box-shadow: none;
  background-image: none; background-color: transparent; color: @on_surface_variant; }
button.tarvex-subnav-destination:hover .tarvex-subnav-indicator { background-color: alpha(@on_surface, 0.06); }
box.tarvex-subnav-indicator { min-width: 56px; min-height: 32px; border-radius: 16px; }
button.tarvex-subnav-destination image { color: @on_surface_variant; }
button.tarvex-subnav-destination label { font-family: "Poppins"; font-size: 12px; color: @on_surface_variant; }
button.tarvex-subnav-destination.selected box.tarvex-subnav-indicator { background-color: @primary_container; }
button.tarvex-subnav-destination.selected image { color: @on_primary_container; }
button.tarvex-subnav-destination.selected label { font-size: 14px; font-weight: 600; color: @primary; }
button.tarvex-subnav-destination label.tarvex-subnav-caption { font-size: 11px; }
button.tarvex-subnav-destination.selected label.tarvex-subnav-caption { font-size: 11px; }
box.tarvex-subnav-rail.collapsed button.tarvex-subnav-destination { padding: 2px 4px; margin: 0; }
box.tarvex-subnav-rail.collapsed box.tarvex-subnav-indicator { min-height: 28px; }
scrolledwindow.tarvex-subnav-rail-scroll { background-color: @surface; }
scrolledwindow.tarvex-subnav-chips { background-color: @surface; }
)");

constexpr int kCollapsedRailWidth = SubNavigationShell::kCollapsedRailWidth;
constexpr int kExpandedRailWidth = 256;
// Also sizes the blank lead in buildRail, so the destinations start below the band if this
// changes.
constexpr int kBandHeight = 76;
constexpr int kBandExpandedInset = 12;

// A collapsed rail's caption breaks between words only (a German compound
// cut inside, "Lohnabrechnu-ngen", reads badly): it is at least as wide as
// its widest word in its own font, and the rail grows to hold it.
void fitCaptionToWords(Gtk::Label& caption) {
  // The floor is 96 - 8 = 88 pixels; the 8 matches the 4 pixels of side padding the CSS gives a
  // collapsed destination. Words measuring 70 and 104 pixels give a request of 104, while shorter
  // ones stay at 88.
  int widest = kCollapsedRailWidth - 8;
  std::istringstream words{std::string(caption.get_text())};
  for (std::string word; words >> word;) {
    int width = 0;
    int height = 0;
    // The layout comes from the caption itself, so a word is measured in the font of the caption's
    // current style.
    caption.create_pango_layout(word)->get_pixel_size(width, height);
    widest = std::max(widest, width);
  }
  int requested = 0;
  int unused = 0;
  caption.get_size_request(requested, unused);
  // This runs again on style updates, so the request is touched only when the width differs.
  if (requested != widest) caption.set_size_request(widest, -1);
}

// The band behind the rail's header, in the brand gradient.
class BrandBand : public Gtk::Box {
 public:
  BrandBand() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0) {}

 protected:
  // Paints the gradient first, then lets the box draw its children over it. The clip is set after
  // restore() so that it still holds while the children are drawn.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    cr->save();
    cr->rectangle(0, 0, width, height);
    fillWithBrandGradient(cr, get_style_context(), width, height);
    cr->restore();
    cr->rectangle(0, 0, width, height);
    cr->clip();
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

// destinations_ gets its full size here, because buildRail and buildChipStrip write into its slots
// by index. The size is read from options_, not from the parameter, which has been moved from by
// then; this relies on options_ being declared before destinations_.
SubNavigationShell::SubNavigationShell(ProviderContainer& container, std::shared_ptr<TabsRouter> router,
                                       Gtk::Widget& child, Options options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0),
      container_(container),
      router_(std::move(router)),
      options_(std::move(options)),
      destinations_(options_.destinations.size()) {
  set_name("sub-navigation-shell");
  get_style_context()->add_class("tarvex-subnav-shell");

  railArea_ = Gtk::make_managed<Gtk::Overlay>();
  railArea_->set_name("subnav-rail");
  // The rail scrolls when its destinations are taller than the window.
  auto* railScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  railScroll->set_name("subnav-rail-scroll");
  railScroll->get_style_context()->add_class("tarvex-subnav-rail-scroll");
  // With no sideways scrolling the scroller asks for the full width of the rail, so a caption
  // wider than the floor widens the rail instead of being cut off.
  railScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  railScroll->set_propagate_natural_width(true);
  railScroll->add(*buildRail());
  railArea_->add(*railScroll);
  // The band lies over the scroller, not in it, so it stays at the top while the destinations
  // scroll beneath it.
  railArea_->add_overlay(*buildHeaderBand());
  divider_ = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
  divider_->get_style_context()->add_class("tarvex-subnav-divider");
  divider_->set_name("subnav-divider");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->pack_start(*buildChipStrip(), Gtk::PACK_SHRINK);
  column->pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  // Neither takes a share of the width, whatever their children ask.
  railArea_->set_hexpand(false);
  divider_->set_hexpand(false);
  pack_start(*railArea_, Gtk::PACK_SHRINK);
  pack_start(*divider_, Gtk::PACK_SHRINK);
  pack_start(*column, Gtk::PACK_EXPAND_WIDGET);

  // The three parts the layout switches are shown only by it.
  for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(railArea_), static_cast<Gtk::Widget*>(divider_),
                            static_cast<Gtk::Widget*>(chipStrip_)}) {
    // The order matters: show_all does nothing on a widget that has no_show_all set, so the
    // contents are shown first. Afterwards the flag keeps a show_all on a parent from bringing
    // back a part that applyLayout has hidden.
    part->show_all();
    part->set_no_show_all(true);
  }
  column->show();
  child.show();

  // The two tweens write to bandContent_ and chevron_, so they are made after buildHeaderBand and
  // before the first applyLayout, which moves them. Adding 0.5 rounds to the nearest pixel: an
  // inset of 7.6 becomes 8, where the bare cast would give 7.
  bandInset_ = std::make_unique<ClockTween>(options_.clock, Clock::Duration(200), 0.0,
                                            [this](double inset) { bandContent_->set_margin_start(static_cast<int>(inset + 0.5)); });
  chevronTurn_ = std::make_unique<ClockTween>(options_.clock, Clock::Duration(250), 0.0,
                                              [this](double degrees) { chevron_->set_angle(degrees); });

  const auto collapsed = subNavigationCollapsedProvider(options_.sectionTitle);
  collapsedChoice_ = container_.read(collapsed);
  subscriptions_ += container_.listen(collapsed, [this](const std::optional<bool>& choice) {
    collapsedChoice_ = choice;
    // Before the first allocation there is no width to lay out for. The choice is then only
    // stored, and on_size_allocate uses it later.
    if (width_) applyLayout(subNavigationLayout(*width_, collapsedChoice_));
  });
  subscriptions_ += router_->activeIndexChanges().listen([this](const int&) { showSelection(); });

  // Gives the parts a definite visibility before a real width is known.
  applyLayout(subNavigationLayout(Breakpoints::narrowBelow, collapsedChoice_));
  // With the flag cleared, the first allocation gets past the early return even if it picks this
  // same layout, and it jumps to the end positions instead of animating.
  laidOut_ = false;  // the first allocation decides
  // The build methods leave the destinations' images empty; this first call gives them their
  // icons.
  showSelection();
}

// Defined here and not in the header, where ClockTween is only declared: destroying the unique_ptr
// members needs the complete type.
SubNavigationShell::~SubNavigationShell() = default;

// Fills the rail half of each destinations_ slot. A destination gets both a caption under its icon
// and a label beside it, and applyLayout shows one of the two.
Gtk::Widget* SubNavigationShell::buildRail() {
  rail_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  rail_->get_style_context()->add_class("tarvex-subnav-rail");
  auto* lead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // The lead takes 76 - 8 = 68 pixels, and the first button's top margin of 8 adds the rest, so
  // the first destination starts no higher than the band's lower edge.
  lead->set_size_request(-1, kBandHeight - 8);
  rail_->pack_start(*lead, Gtk::PACK_SHRINK);
  for (std::size_t i = 0; i < options_.destinations.size(); ++i) {
    const auto& destination = options_.destinations[i];
    auto& parts = destinations_[i];
    parts.railButton = Gtk::make_managed<Gtk::Button>();
    parts.railButton->set_name("subnav-destination-" + std::to_string(i));
    parts.railButton->get_style_context()->add_class("tarvex-subnav-destination");
    parts.railButton->set_relief(Gtk::RELIEF_NONE);
    if (i == 0) parts.railButton->set_margin_top(8);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    parts.indicator = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    parts.indicator->get_style_context()->add_class("tarvex-subnav-indicator");
    parts.indicator->set_halign(Gtk::ALIGN_CENTER);
    parts.railIcon = Gtk::make_managed<Gtk::Image>();
    parts.railIcon->set_halign(Gtk::ALIGN_CENTER);
    parts.indicator->pack_start(*parts.railIcon, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*parts.indicator, Gtk::PACK_SHRINK);
    // Collapsed: the label under the icon, on two lines at most.
    parts.railCaption = Gtk::make_managed<Gtk::Label>(destination.label);
    parts.railCaption->set_name("subnav-caption-" + std::to_string(i));
    parts.railCaption->get_style_context()->add_class("tarvex-subnav-caption");
    parts.railCaption->set_justify(Gtk::JUSTIFY_CENTER);
    parts.railCaption->set_line_wrap(true);
    parts.railCaption->set_line_wrap_mode(Pango::WRAP_WORD);
    // The limit of two lines takes effect only because the label both wraps and ellipsizes.
    parts.railCaption->set_lines(2);
    parts.railCaption->set_ellipsize(Pango::ELLIPSIZE_END);
    parts.railCaption->set_max_width_chars(1);  // the rail's width decides
    Gtk::Label* caption = parts.railCaption;
    // Measured once now and again on each style update, since the font, and with it the widest
    // word, can change. The handler captures the label pointer by value, as parts is a reference
    // that ends with this turn of the loop.
    fitCaptionToWords(*caption);
    caption->signal_style_updated().connect([caption] { fitCaptionToWords(*caption); });
    column->pack_start(*parts.railCaption, Gtk::PACK_SHRINK);
    parts.railLabel = Gtk::make_managed<Gtk::Label>(destination.label);
    parts.railLabel->set_name("subnav-label-" + std::to_string(i));
    parts.railLabel->set_ellipsize(Pango::ELLIPSIZE_END);
    parts.railLabel->set_max_width_chars(1);  // the rail's width is fixed: labels take what is left
    parts.railLabel->set_xalign(0);
    row->pack_start(*column, Gtk::PACK_SHRINK);
    row->pack_start(*parts.railLabel, Gtk::PACK_EXPAND_WIDGET);
    parts.railButton->add(*row);
    parts.railButton->set_tooltip_text(destination.label);
    setAccessibleName(*parts.railButton, destination.label);
    // The index is captured by value, and it is the same position in options_.destinations, in
    // destinations_ and in the router's numbering.
    parts.railButton->signal_clicked().connect([this, i] { router_->setActiveIndex(static_cast<int>(i)); });
    rail_->pack_start(*parts.railButton, Gtk::PACK_SHRINK);
  }
  return rail_;
}

// Builds the band that covers the rail's blank lead. Its contents sit in bandContent_, a box of
// their own, so that the inset can be animated while the gradient keeps the full width.
Gtk::Widget* SubNavigationShell::buildHeaderBand() {
  auto* band = Gtk::make_managed<BrandBand>();
  band->set_name("subnav-band");
  band->get_style_context()->add_class("tarvex-subnav-band");
  band->set_size_request(-1, kBandHeight);
  band->set_valign(Gtk::ALIGN_START);
  band->set_halign(Gtk::ALIGN_FILL);
  bandContent_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  // The margins leave 76 - 24 - 20 = 32 pixels, the height of the section icon and the minimum
  // height the CSS gives the collapse button.
  bandContent_->set_margin_top(24);
  bandContent_->set_margin_bottom(20);
  sectionIcon_ = Gtk::make_managed<Gtk::Image>();
  sectionIcon_->set_from_icon_name(options_.sectionIcon, Gtk::ICON_SIZE_BUTTON);
  sectionIcon_->set_pixel_size(32);
  sectionTitle_ = Gtk::make_managed<Gtk::Label>(options_.sectionTitle);
  sectionTitle_->get_style_context()->add_class("tarvex-subnav-title");
  sectionTitle_->set_name("subnav-title");
  sectionTitle_->set_margin_start(12);
  sectionTitle_->set_ellipsize(Pango::ELLIPSIZE_END);
  // Ellipsized and capped at one character of natural width, a long title does not ask for its
  // full length; it expands into what the icon and the button leave.
  sectionTitle_->set_max_width_chars(1);
  sectionTitle_->set_xalign(0);
  sectionTitle_->set_single_line_mode(true);
  collapseButton_ = Gtk::make_managed<Gtk::Button>();
  collapseButton_->set_name("subnav-collapse");
  collapseButton_->get_style_context()->add_class("tarvex-subnav-collapse");
  collapseButton_->set_relief(Gtk::RELIEF_NONE);
  collapseButton_->set_valign(Gtk::ALIGN_CENTER);
  chevron_ = Gtk::make_managed<IconGlyph>(IconCodes::chevronLeft, 20);
  collapseButton_->add(*chevron_);
  collapseButton_->signal_clicked().connect([this] { toggleCollapsed(); });
  bandContent_->pack_start(*sectionIcon_, Gtk::PACK_SHRINK);
  bandContent_->pack_start(*sectionTitle_, Gtk::PACK_EXPAND_WIDGET);
  bandContent_->pack_start(*collapseButton_, Gtk::PACK_SHRINK);
  band->pack_start(*bandContent_, Gtk::PACK_EXPAND_WIDGET);
  return band;
}

// Fills the chip half of each destinations_ slot. The chips start unselected, and showSelection
// marks the active one.
Gtk::Widget* SubNavigationShell::buildChipStrip() {
  chipStrip_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  chipStrip_->set_name("subnav-chips");
  chipStrip_->get_style_context()->add_class("tarvex-subnav-chips");
  // Scrolling sideways keeps the strip from asking for the width of all its chips, so many
  // destinations do not force a narrow shell wider.
  chipStrip_->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  chipStrip_->set_size_request(-1, 48);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_margin_start(8);
  row->set_margin_end(8);
  row->set_margin_top(6);
  row->set_margin_bottom(6);
  for (std::size_t i = 0; i < options_.destinations.size(); ++i) {
    auto& parts = destinations_[i];
    // The icon is made before the chip because the chip's constructor takes it; the pointer is
    // kept so that showSelection can swap the image.
    parts.chipIcon = Gtk::make_managed<Gtk::Image>();
    parts.chipIcon->set_pixel_size(16);
    parts.chip = Gtk::make_managed<TarvexFilterChip>(
        options_.destinations[i].label, false, [this, i] { router_->setActiveIndex(static_cast<int>(i)); },
        parts.chipIcon);
    parts.chip->set_name("subnav-chip-" + std::to_string(i));
    parts.chip->set_margin_start(4);
    parts.chip->set_margin_end(4);
    row->pack_start(*parts.chip, Gtk::PACK_SHRINK);
  }
  chipStrip_->add(*row);
  return chipStrip_;
}

// Picks the layout before the base class shares out the space, so the children are placed
// according to the parts visible at this width. The settled width is kept in width_ for the
// collapse listener, which has no allocation of its own.
void SubNavigationShell::on_size_allocate(Gtk::Allocation& allocation) {
  int minimum = 0;
  int natural = 0;
  // This is the minimum of the layout shown until now, since applyLayout has not yet run for the
  // new width.
  get_preferred_width(minimum, natural);
  width_ = settledWidth_.settle(allocation.get_width(), minimum);
  applyLayout(subNavigationLayout(*width_, collapsedChoice_));
  Gtk::Box::on_size_allocate(allocation);
}

void SubNavigationShell::applyLayout(SubNavigationLayout layout) {
  if (laidOut_ && layout == layout_) return;
  // Must be worked out before layout_ is overwritten: it tells whether a rail was already on show.
  const bool wasRail = laidOut_ && layout_ != SubNavigationLayout::chips;
  layout_ = layout;
  laidOut_ = true;
  const bool chips = layout == SubNavigationLayout::chips;
  railArea_->set_visible(!chips);
  divider_->set_visible(!chips);
  chipStrip_->set_visible(chips);
  // The rail's settings stay as they were while the chips show. Coming back from chips is a change
  // of layout, so the lines below then set them all again.
  if (chips) return;

  const bool expanded = layout == SubNavigationLayout::railExpanded;
  rail_->set_size_request(expanded ? kExpandedRailWidth : kCollapsedRailWidth, -1);
  setCssClass(*rail_, "collapsed", !expanded);
  for (auto& parts : destinations_) {
    parts.railLabel->set_visible(expanded);
    parts.railCaption->set_visible(!expanded);
    // The button's child is the row of icon and texts: it fills the expanded rail, and is centred
    // in the collapsed one.
    parts.railButton->get_child()->set_halign(expanded ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
  }
  // Collapsed, the band keeps only the collapse button, centred by the alignment set below.
  sectionIcon_->set_visible(expanded);
  sectionTitle_->set_visible(expanded);
  bandContent_->set_halign(expanded ? Gtk::ALIGN_FILL : Gtk::ALIGN_CENTER);
  collapseButton_->set_tooltip_text(std::string(expanded ? currentL10n()->sContraerMenu()
                                                         : currentL10n()->sExpandirMenu()));
  const double inset = expanded ? kBandExpandedInset : 0;
  // Half a turn lets one glyph serve both states.
  const double turn = expanded ? 0 : 180;
  // Only a change from one rail to the other is animated. A first layout, or a return from chips,
  // jumps, as there was no visible rail to move from.
  if (wasRail) {
    bandInset_->animateTo(inset);
    chevronTurn_->animateTo(turn);
  } else {
    bandInset_->jumpTo(inset);
    chevronTurn_->jumpTo(turn);
  }
}

// Rewrites each destination from the router's index, so no earlier selection has to be remembered.
// An index that matches no destination leaves them all unselected.
void SubNavigationShell::showSelection() {
  const int active = router_->activeIndex();
  for (std::size_t i = 0; i < destinations_.size(); ++i) {
    const auto& destination = options_.destinations[i];
    auto& parts = destinations_[i];
    const bool selected = static_cast<int>(i) == active;
    setCssClass(*parts.railButton, "selected", selected);
    parts.railIcon->set_from_icon_name(selected ? destination.selectedIcon : destination.icon, Gtk::ICON_SIZE_BUTTON);
    // The pixel size overrides ICON_SIZE_BUTTON, so it decides how large the icon is drawn.
    parts.railIcon->set_pixel_size(selected ? 28 : 24);
    parts.chip->setSelected(selected);
    parts.chipIcon->set_from_icon_name(selected ? destination.selectedIcon : destination.icon, Gtk::ICON_SIZE_BUTTON);
    parts.chipIcon->set_pixel_size(16);
  }
}

void SubNavigationShell::toggleCollapsed() {
  // Collapsed becomes what expanded was: the rail turns over.
  const bool expanded = layout_ == SubNavigationLayout::railExpanded;
  // The stored value means collapsed: from railExpanded it becomes true, from railCollapsed false.
  // The layout is not touched here; the listener set in the constructor applies the new choice.
  container_.read(subNavigationCollapsedProvider(options_.sectionTitle).notifier())->set(expanded);
}

}  // namespace tarvex
