// SPDX-License-Identifier: MIT
#include "features/transactions/extra_filters_bar.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/filters/report_filters_bar.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds a bar with the date range and a toggle in its top row, and under it a sliding panel for
// the search, the drop-downs and the clear-all button. User input leaves through the callbacks in
// options_, and the owner's state comes back through setRange, setActiveCount and followSearch.
// The toggle and its badge are discarded and made again from expanded_ and active_ when either
// changes, while the other widgets are made once in the constructor.
const ComponentCss extraFiltersBarCss("extra_filters_bar", R"(
.extra-filters-count { min-width: 16px; min-height: 16px; border-radius: 8px; background-color: @error;
  color: @on_error; font-family: "Poppins"; font-size: 10px; font-weight: 700; padding: 0 4px; }
.extra-filters-active { background-color: alpha(@primary_container, 0.3); }
)");

}  // namespace

ExtraFiltersBar::ExtraFiltersBar(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), options_(std::move(options)) {
  // Refers to the member, since the options parameter has already been moved from.
  const std::string& p = options_.prefix;
  set_name(p + "-filter-bar");
  const auto l10n = currentL10n();
  toggleHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  dates_ = Gtk::make_managed<ReportFiltersBar>(
      ReportFiltersBar::Options{.range = options_.range, .onRangeChanged = options_.onRangeChanged});
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->pack_start(*dates_, Gtk::PACK_EXPAND_WIDGET);
  top->pack_end(*toggleHost_, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  revealer_ = Gtk::make_managed<Gtk::Revealer>();
  revealer_->set_name(p + "-extra-filters");
  revealer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  revealer_->set_transition_duration(200);
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  revealer_->add(*panel);
  pack_start(*revealer_, Gtk::PACK_SHRINK);

  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name(p + "-search");
  search_->set_placeholder_text(options_.searchHint);
  setAccessibleName(*search_, std::string(l10n->commonSearch()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  // Fires for set_text as well as for typing, so the clear icon, clear-all and followSearch all
  // report their change to the owner through this one handler.
  search_->signal_changed().connect([this] {
    const std::string text = search_->get_text();
    search_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    options_.onSearchChanged(text);
  });
  // Both icons raise this signal, so a click on the magnifier has to be filtered out.
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
  });
  panel->pack_start(*search_, Gtk::PACK_SHRINK);

  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  choices_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  choices_->set_homogeneous(true);
  line->pack_start(*choices_, Gtk::PACK_EXPAND_WIDGET);
  clear_ = Gtk::make_managed<Gtk::Button>();
  auto* clearFace = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  clearFace->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::filterListOff, 18), Gtk::PACK_SHRINK);
  clearFace->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sLimpiarFiltros())), Gtk::PACK_SHRINK);
  clear_->add(*clearFace);
  clear_->set_relief(Gtk::RELIEF_NONE);
  clear_->set_name(p + "-clear-filters");
  // Keeps the constructor's show_all() from showing the button; setActiveCount alone decides when
  // it is visible.
  clear_->set_no_show_all(true);
  // Waits until the click has ended, because clearing can bring the owner back to
  // setActiveCount(0), which hides this very button. The lambda holds a raw this, hence
  // whileAlive.
  clear_->signal_clicked().connect([this] {
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      search_->set_text("");
      options_.onClearAll();
    }));
  });
  line->pack_start(*clear_, Gtk::PACK_SHRINK);
  panel->pack_start(*line, Gtk::PACK_SHRINK);
  rebuildToggle();
  show_all();
}

void ExtraFiltersBar::setRange(const ReportDateRange& range) { dates_->setRange(range); }

// Visibility is set on each call, but the toggle is rebuilt only for a new number. Going from 0 to
// 2 shows the button and a badge of 2; a second call with 2 stops at the comparison.
void ExtraFiltersBar::setActiveCount(int count) {
  clear_->set_visible(count > 0);
  if (count == active_) return;
  active_ = count;
  rebuildToggle();
}

// Only an empty query is taken over. With "abc" in the field, a query of "ab" leaves the text
// alone, so a late echo can't overwrite typing, while an empty one clears it.
void ExtraFiltersBar::followSearch(const std::string& searchQuery) {
  if (searchQuery.empty() && !search_->get_text().empty()) search_->set_text("");
}

// Destroys the current toggle button, so it must not run inside that button's own click handler.
void ExtraFiltersBar::rebuildToggle() {
  clearChildren(*toggleHost_);
  const auto l10n = currentL10n();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  content->pack_start(*Gtk::make_managed<IconGlyph>(expanded_ ? IconCodes::expandLess : IconCodes::tune, 18),
                      Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(expanded_ ? l10n->sOcultar() : l10n->sFiltros())),
                      Gtk::PACK_SHRINK);
  auto* toggle = Gtk::make_managed<Gtk::Button>();
  toggle->add(*content);
  toggle->set_name(options_.prefix + "-filter-toggle");
  toggle->set_tooltip_text(std::string(expanded_ ? l10n->sOcultarFiltros() : l10n->sMostrarFiltros()));
  toggle->get_style_context()->add_class("tarvex-filter-chip");
  if (active_ > 0) toggle->get_style_context()->add_class("extra-filters-active");
  toggle->set_valign(Gtk::ALIGN_CENTER);
  // The panel moves at once, but the new icon and label wait for idle, since rebuilding here would
  // destroy the button whose signal is still running.
  toggle->signal_clicked().connect([this] {
    expanded_ = !expanded_;
    revealer_->set_reveal_child(expanded_);
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuildToggle(); }));
  });
  toggleHost_->pack_start(*toggle, Gtk::PACK_SHRINK);
  auto* count = Gtk::make_managed<Gtk::Label>(std::to_string(active_));
  count->set_name(options_.prefix + "-filter-count");
  count->get_style_context()->add_class("extra-filters-count");
  count->set_valign(Gtk::ALIGN_START);
  // The show_all() below skips the badge, so with active_ at 0 its "0" stays hidden.
  count->set_no_show_all(true);
  toggleHost_->pack_start(*count, Gtk::PACK_SHRINK);
  toggleHost_->show_all();
  count->set_visible(active_ > 0);
}

}  // namespace tarvex
