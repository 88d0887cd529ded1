// SPDX-License-Identifier: MIT
#include "features/product_search/product_category_navigator.h"

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <pangomm/layout.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/margins.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/own_colour_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/product_search/products_search_providers.h"
#include "repositories/product_categories/product_category_repository_provider.h"

namespace tarvex {
namespace {

// Lets the user pick the category that a product search is filtered by, as a horizontal strip of
// chips or as a vertical panel that collapses to its icons. Clicks only write to providers; the
// selection and collapsed state come back through watches, which restyle or rebuild the entries.
// Both are keyed by the search key, while the category list is common to all searches. In the
// panel three tweens move the width, the chevron and the labels' opacity. The widgets are built
// before the watches start, because the watch callbacks use them.
constexpr Clock::Duration kCategoryPanelMotion{250};
// Shorter than the panel's motion, so the labels finish fading while the width is still changing.
constexpr Clock::Duration kCategoryLabelFade{150};

const ComponentCss productCategoryNavigatorCss("product-category-navigator", R"(
.category-panel { background-color: @surface; border: 1px solid @outline_variant; border-radius: 12px; }
.category-panel-title { color: @primary; font-weight: 700; font-size: 16px; }
.category-panel-title-icon { color: @primary; }
.category-panel-toggle { color: @on_surface_variant; padding: 4px; min-width: 32px; min-height: 32px; }
button.flat.category-row { background-image: none; background-color: transparent; border: none; box-shadow: none;
  border-radius: 8px; padding: 8px 10px; color: @text_primary; }
button.flat.category-row:hover { background-color: @surface_container_high; }
button.flat.category-row.selected { background-color: @primary_container; color: @on_primary_container; }
.category-row.selected label { color: @on_primary_container; }
.category-row.selected .category-row-label { font-weight: 600; }
.category-row-icon { color: @on_surface_variant; }
button.flat.category-chip { background-image: none; background-color: @surface_container_highest; box-shadow: none;
  border: 1px solid @outline_variant; border-radius: 8px; padding: 4px 10px; color: @text_primary; }
button.flat.category-chip.selected { background-color: @primary_container; border-color: @primary; }
.category-chip.selected label { color: @on_primary_container; }
.category-chip-label { font-size: 12px; }
)");

void addCategoryClass(Gtk::Widget& widget, const char* cssClass) { widget.get_style_context()->add_class(cssClass); }

bool sameCategorySelection(const ProductCategorySelection& a, const ProductCategorySelection& b) { return a == b; }

}  // namespace

/// The toggle's chevron, drawn turned by an angle (half a turn when the
/// panel is collapsed).
class ProductCategoryToggleGlyph : public Gtk::DrawingArea {
 public:
  explicit ProductCategoryToggleGlyph(int sizePx) : sizePx_(sizePx) { set_size_request(sizePx, sizePx); }
  // Takes whole turns, not degrees or radians: 0.5 points the chevron the other way. The redraw is
  // requested here because a new angle changes no size or style that would cause one.
  void setTurn(double turns) {
    turns_ = turns;
    queue_draw();
  }
  double turn() const { return turns_; }

 protected:
  // Draws the chevron as text in the icon font, so that it can be rotated by any angle while the
  // tween runs.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    char utf8[8] = {};
    // g_unichar_to_utf8 writes at most six bytes, adds no terminator and returns the count, which
    // is the index where the terminator belongs. Eight bytes leave room for it.
    utf8[g_unichar_to_utf8(static_cast<gunichar>(IconCodes::chevronLeft), utf8)] = '\0';
    auto layout = create_pango_layout(utf8);
    Pango::FontDescription font("MaterialIcons");
    // Pango counts in units of 1/PANGO_SCALE: 24 pixels become 24 * 1024 = 24576.
    font.set_absolute_size(sizePx_ * PANGO_SCALE);
    layout->set_font_description(font);
    int width = 0;
    int height = 0;
    layout->get_pixel_size(width, height);
    // Read on each draw, so the glyph follows the style's colour for the widget's present state.
    const Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
    cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    // The order matters: the origin goes to the widget's centre, the axes turn, then the text
    // starts half its size back. Rotating before the translation would swing the glyph around the
    // widget's corner.
    cr->translate(get_allocated_width() / 2.0, get_allocated_height() / 2.0);
    cr->rotate(turns_ * 2 * std::numbers::pi);
    cr->move_to(-width / 2.0, -height / 2.0);
    layout->show_in_cairo_context(cr);
    return true;
  }

 private:
  int sizePx_;
  double turns_ = 0;
};

ProductCategoryNavigator::ProductCategoryNavigator(ProviderContainer& container, std::string searchKey,
                                                   bool horizontal, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      searchKey_(std::move(searchKey)),
      horizontal_(horizontal),
      clock_(std::move(clock)) {
  set_name("category-navigator");
  // The strip has no header and no tweens, so those pointers stay unset in this mode. Code shared
  // by both modes has to test horizontal_ or the pointer before using them.
  if (horizontal_) {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroller->set_size_request(-1, kProductCategoryChipStripHeight);
    content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content_->set_valign(Gtk::ALIGN_CENTER);
    scroller->add(*faces(*content_));
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  } else {
    addCategoryClass(*this, "category-panel");
    set_size_request(kProductCategoryPanelExpandedWidth, -1);
    width_ = std::make_unique<ClockTween>(clock_, kCategoryPanelMotion, kProductCategoryPanelExpandedWidth,
                                          [this](double width) { set_size_request(static_cast<int>(width), -1); });
    // The tween is made before makeHeader() creates the chevron, hence the null test.
    turn_ = std::make_unique<ClockTween>(clock_, kCategoryPanelMotion, 0.0, [this](double turns) {
      if (chevron_ != nullptr) chevron_->setTurn(turns);
    });
    // Walks whatever rows exist at each step, so rows rebuilt in mid-fade join in. At 0.01 or less
    // the label is hidden as well, since a transparent label would still take up width.
    labelFade_ = std::make_unique<ClockTween>(clock_, kCategoryLabelFade, 1.0, [this](double opacity) {
      for (Gtk::Label* label : rowLabels_) {
        label->set_opacity(opacity);
        label->set_visible(opacity > 0.01);
      }
    });
    pack_start(*makeHeader(), Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    content_->set_margin_start(8);
    content_->set_margin_end(8);
    content_->set_margin_bottom(8);
    scroller->add(*faces(*content_));
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  // Must come before the watches: applyCollapsed() hides the header title, and a later show_all()
  // on the whole widget would bring it back.
  show_all();

  // May report before there are any entries; refreshSelection() then has nothing to loop over, and
  // renderEntries() applies the stored selection later.
  selectionHeard_ = followInto(container_, productsSearchCategoryProvider(searchKey_), selection_,
                               [this] { refreshSelection(); });
  if (!horizontal_) {
    collapsedHeard_ = container_.listen(
        productCategoryPanelCollapsedProvider(searchKey_),
        [this](const bool& collapsed) { applyCollapsed(collapsed, true); }, {}, true);
  }
  categoriesHeard_ = followInto(container_, productCategoriesStreamProvider, categories_, [this] { renderEntries(); });
}

ProductCategoryNavigator::~ProductCategoryNavigator() = default;

// Wraps the entries' box in the loading, error and content views and keeps the wrapper in faces_.
// Both layouts call it while being built, as renderEntries() cannot work without it.
Gtk::Widget* ProductCategoryNavigator::faces(Gtk::Box& content) {
  faces_ = Gtk::make_managed<AsyncContent>(
      content, AsyncContent::Options{.name = "category-navigator", .spinnerSize = 20, .compact = true});
  return faces_;
}

// For the panel this is the tween's current value, rounded, and not the size GTK has allocated so
// far. The strip has no tween and gives its allocated width.
int ProductCategoryNavigator::panelWidth() const {
  if (!width_) return get_allocated_width();
  return static_cast<int>(std::lround(width_->value()));
}

// Keeps pointers to the header, title, toggle and chevron, which applyCollapsed() changes later;
// it has to run before the collapsed state is watched.
Gtk::Widget* ProductCategoryNavigator::makeHeader() {
  const auto l10n = currentL10n();
  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  setMargins(*header_, {.start = 12, .end = 8, .top = 8, .bottom = 8});
  headerTitle_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::category, 32);
  addCategoryClass(*icon, "category-panel-title-icon");
  headerTitle_->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->sCategorias()));
  title->set_name("category-panel-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  addCategoryClass(*title, "category-panel-title");
  headerTitle_->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  header_->pack_start(*headerTitle_, Gtk::PACK_EXPAND_WIDGET);
  toggle_ = Gtk::make_managed<Gtk::Button>();
  toggle_->set_name("category-panel-toggle");
  toggle_->set_relief(Gtk::RELIEF_NONE);
  toggle_->set_focus_on_click(false);
  addCategoryClass(*toggle_, "category-panel-toggle");
  chevron_ = Gtk::make_managed<ProductCategoryToggleGlyph>(24);
  toggle_->add(*chevron_);
  toggle_->set_tooltip_text(std::string(l10n->sContraerCategorias()));
  setAccessibleName(*toggle_, std::string(l10n->sContraerCategorias()));
  // Flips only the provider's state. The panel itself changes when the watch calls
  // applyCollapsed(), so a change made elsewhere under the same key has the same effect.
  toggle_->signal_clicked().connect(
      [this] { container_.read(productCategoryPanelCollapsedProvider(searchKey_).notifier())->toggle(); });
  header_->pack_end(*toggle_, Gtk::PACK_SHRINK);
  return header_;
}

// Brings header, tweens and rows in line with the given state. Texts, margins and alignment switch
// at once; width, chevron and label opacity move there when animate is set and jump otherwise.
void ProductCategoryNavigator::applyCollapsed(bool collapsed, bool animate) {
  collapsed_ = collapsed;
  if (horizontal_) return;
  const auto l10n = currentL10n();
  toggle_->set_tooltip_text(collapsed ? std::string(l10n->sExpandirCategorias())
                                      : std::string(l10n->sContraerCategorias()));
  // Reads back the tooltip just set, so the spoken name and the tooltip cannot differ.
  setAccessibleName(*toggle_, toggle_->get_tooltip_text());
  headerTitle_->set_visible(!collapsed);
  // Alone in the header when collapsed: expanded there, and centred.
  toggle_->set_hexpand(collapsed);
  toggle_->set_halign(collapsed ? Gtk::ALIGN_CENTER : Gtk::ALIGN_END);
  // The uneven margins of 12 and 8 would push the lone toggle off centre, so both go to zero when
  // collapsed.
  header_->set_margin_start(collapsed ? 0 : 12);
  header_->set_margin_end(collapsed ? 0 : 8);
  const double width = collapsed ? kProductCategoryPanelCollapsedWidth : kProductCategoryPanelExpandedWidth;
  const double turns = collapsed ? 0.5 : 0.0;
  if (animate) {
    width_->animateTo(width);
    turn_->animateTo(turns);
    labelFade_->animateTo(collapsed ? 0.0 : 1.0);
  } else {
    width_->jumpTo(width);
    turn_->jumpTo(turns);
    labelFade_->jumpTo(collapsed ? 0.0 : 1.0);
  }
  // The rows are rebuilt because makeRow() chooses alignment and tooltip by collapsed_, which is
  // already updated above.
  renderEntries();
}

// Tests the two fixed choices first and takes the rest for a category. std::get throws on another
// alternative, so a new kind of selection needs its own test before the last line.
std::string ProductCategoryNavigator::entryName(const ProductCategoryEntry& entry) const {
  if (std::holds_alternative<AllProductCategories>(entry.selection)) return "category-entry-all";
  if (std::holds_alternative<UncategorizedProducts>(entry.selection)) return "category-entry-none";
  return "category-entry-" + std::get<ProductsByCategory>(entry.selection).categoryId;
}

// Rebuilds all entries from categories_, then restores what new widgets lack: the selected look
// and, in the panel, the current fade.
void ProductCategoryNavigator::renderEntries() {
  clearChildren(*content_);
  // Both lists hold plain pointers to the widgets just removed, so they are emptied together with
  // the box, before an early return can leave stale ones for a tween or a selection change.
  rowLabels_.clear();
  entryWidgets_.clear();
  if (categories_.isLoading()) return faces_->showLoading();
  // Neither the strip nor the panel has room for an error's text: a list
  // that fails leaves them blank.
  if (categories_.hasError()) return faces_->showErrorView(*Gtk::make_managed<Gtk::Box>());
  const std::vector<ProductCategoryEntry> entries = productCategoryEntries(categories_.value(), *currentL10n());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    content_->pack_start(horizontal_ ? *makeChip(entries[i], i) : *makeRow(entries[i], i), Gtk::PACK_SHRINK);
  }
  content_->show_all();
  faces_->showContent();
  refreshSelection();
  // show_all() has just made every label visible, so the fade is applied again. In a collapsed
  // panel at opacity 0 the labels are hidden once more; in mid-fade at 0.4 they go on from 0.4.
  if (!horizontal_) {
    const double opacity = labelFade_->value();
    for (Gtk::Label* label : rowLabels_) {
      label->set_opacity(opacity);
      label->set_visible(opacity > 0.01);
    }
  }
}

Gtk::Widget* ProductCategoryNavigator::makeChip(const ProductCategoryEntry& entry, std::size_t) {
  auto* chip = Gtk::make_managed<Gtk::Button>();
  chip->set_name(entryName(entry));
  setAccessibleName(*chip, entry.label);
  chip->set_relief(Gtk::RELIEF_NONE);
  chip->set_focus_on_click(false);
  chip->set_valign(Gtk::ALIGN_CENTER);
  addCategoryClass(*chip, "category-chip");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<IconGlyph>(entry.icon, 16);
  // Recorded with its entry so that refreshSelection() can restyle the chip in place, without a
  // rebuild.
  entryWidgets_.push_back(EntryWidgets{chip, icon, entry});
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(entry.label);
  addCategoryClass(*label, "category-chip-label");
  box->pack_start(*label, Gtk::PACK_SHRINK);
  chip->add(*box);
  // Copied for the callback: the entry belongs to a local list in renderEntries() that is gone by
  // the time of a click.
  const ProductCategorySelection selection = entry.selection;
  chip->signal_clicked().connect([this, selection] { select(selection); });
  return chip;
}

Gtk::Widget* ProductCategoryNavigator::makeRow(const ProductCategoryEntry& entry, std::size_t) {
  auto* row = Gtk::make_managed<Gtk::Button>();
  row->set_name(entryName(entry));
  setAccessibleName(*row, entry.label);
  row->set_relief(Gtk::RELIEF_NONE);
  row->set_focus_on_click(false);
  addCategoryClass(*row, "category-row");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* icon = Gtk::make_managed<IconGlyph>(entry.icon, 18);
  entryWidgets_.push_back(EntryWidgets{row, icon, entry});
  auto* label = Gtk::make_managed<Gtk::Label>(entry.label);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_name("category-row-label");
  addCategoryClass(*label, "category-row-label");
  // With the label hidden, the icon is centred and the tooltip is what still tells the user the
  // category's name.
  if (collapsed_) {
    box->set_halign(Gtk::ALIGN_CENTER);
    row->set_tooltip_text(entry.label);
  }
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  // Only panel rows are listed here, so the fade never reaches the chips' labels.
  rowLabels_.push_back(label);
  const ProductCategorySelection selection = entry.selection;
  row->signal_clicked().connect([this, selection] { select(selection); });
  return row;
}

// Restyles the present entries without rebuilding them. It runs after each rebuild too, as new
// buttons start without the "selected" class.
void ProductCategoryNavigator::refreshSelection() {
  for (const EntryWidgets& shown : entryWidgets_) {
    const bool selected = sameCategorySelection(selection_, shown.entry.selection);
    auto style = shown.button->get_style_context();
    if (selected) style->add_class("selected");
    else style->remove_class("selected");
    // The entry's own colour on the icon, unless the selected look colours it.
    setOwnColourCss(*shown.icon, !selected && shown.entry.colour
                                     ? "label { color: " + cssColour(*shown.entry.colour) + "; }"
                                     : std::string());
    // The neutral icon class is for entries that are neither selected nor coloured. A selected
    // entry loses both its own colour and this class, leaving the icon to the selected row's or
    // chip's label rule.
    if (!selected && !shown.entry.colour) shown.icon->get_style_context()->add_class("category-row-icon");
    else shown.icon->get_style_context()->remove_class("category-row-icon");
  }
}

// Does not set selection_ itself; the new value returns through the selection watch, which then
// calls refreshSelection().
void ProductCategoryNavigator::select(const ProductCategorySelection& selection) {
  container_.read(productsSearchCategoryProvider(searchKey_).notifier())->select(selection);
}

}  // namespace tarvex
