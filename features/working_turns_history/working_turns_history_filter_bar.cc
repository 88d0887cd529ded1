// SPDX-License-Identifier: MIT
#include "features/common/kit/clear_children.h"
#include "features/common/errors/widget_liveness.h"
#include "features/working_turns_history/working_turns_history_filter_bar.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/filters/report_filters_bar.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

constexpr int kTurnsHistoryBarWide = 1024;
constexpr int kTurnsHistoryBarChip = 600;

const ComponentCss turnsHistoryFilterBarCss("working_turns_history_filter_bar", R"(
.turns-history-filter-count { min-width: 16px; min-height: 16px; border-radius: 8px; background-color: @error;
  color: @on_error; font-family: "Poppins"; font-size: 10px; font-weight: 700; padding: 0 4px; }
.turns-history-filter-active, .turns-history-filter-active label, .turns-history-filter-active .tarvex-icon { color: @primary; }
)");

Gtk::Button* turnsHistoryIconButton(int icon, const std::string& name, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*Gtk::make_managed<IconGlyph>(icon, 20));
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_name(name);
  button->set_tooltip_text(tooltip);
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

std::string turnsStatusId(std::optional<bool> isOpen) {
  if (!isOpen) return "";
  return *isOpen ? "open" : "closed";
}

}  // namespace

WorkingTurnsHistoryFilterBar::WorkingTurnsHistoryFilterBar(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container) {
  set_name("turns-history-filter-bar");
  filter_ = container_.read(workingTurnsFiltersProvider);
  toggleHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  dates_ = Gtk::make_managed<ReportFiltersBar>(ReportFiltersBar::Options{
      .range = ReportDateRange{filter_.startDate, filter_.endDate},
      .onRangeChanged =
          [this](ReportDateRange range) {
            container_.read(workingTurnsFiltersProvider.notifier())->setDateRange(range.start, range.end);
          },
      .leading = nullptr});
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->pack_start(*dates_, Gtk::PACK_EXPAND_WIDGET);
  top->pack_end(*toggleHost_, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  revealer_ = Gtk::make_managed<Gtk::Revealer>();
  revealer_->set_name("turns-history-extra-filters");
  revealer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  revealer_->set_transition_duration(200);
  extras_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  revealer_->add(*extras_);
  pack_start(*revealer_, Gtk::PACK_SHRINK);

  const auto l10n = currentL10n();
  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("turns-history-search");
  search_->set_placeholder_text(std::string(l10n->sBuscarPorUsuario()));
  search_->set_tooltip_text(std::string(l10n->commonSearch()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_text(filter_.searchQuery);
  search_->signal_changed().connect([this] {
    const std::string text = search_->get_text();
    search_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    if (text != filter_.searchQuery) container_.read(workingTurnsFiltersProvider.notifier())->setSearchQuery(text);
  });
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position != Gtk::ENTRY_ICON_SECONDARY) return;
    search_->set_text("");
  });
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  // The search field outlives the rebuilds of the extras.
  search_->reference();

  subscriptions_ += container_.listen(workingTurnsFiltersProvider,
                                      [this](const WorkingTurnsHistoryState& filter) { onFilter(filter); });
  rebuildToggle();
  rebuildExtras();
  show_all();
}

WorkingTurnsHistoryFilterBar::~WorkingTurnsHistoryFilterBar() {
  if (Gtk::Container* parent = search_->get_parent()) parent->remove(*search_);
  search_->unreference();
}

void WorkingTurnsHistoryFilterBar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  width_ = allocation.get_width();
  const bool wide = width_ >= kTurnsHistoryBarWide;
  const bool narrow = width_ < kTurnsHistoryBarChip;
  if (wide == wide_ && narrow == narrow_) return;
  wide_ = wide;
  narrow_ = narrow;
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
        rebuildToggle();
        rebuildExtras();
      }));
}

void WorkingTurnsHistoryFilterBar::onFilter(const WorkingTurnsHistoryState& filter) {
  const bool countChanged = activeWorkingTurnsFilters(filter) != activeWorkingTurnsFilters(filter_);
  const bool choicesChanged = filter.isOpen != filter_.isOpen;
  filter_ = filter;
  // The field follows a reset made elsewhere.
  if (filter_.searchQuery.empty() && !search_->get_text().empty()) search_->set_text("");
  dates_->setRange(ReportDateRange{filter_.startDate, filter_.endDate});
  if (countChanged) rebuildToggle();
  if (countChanged || choicesChanged) refreshExtras();
}

void WorkingTurnsHistoryFilterBar::refreshExtras() {
  refreshing_ = true;
  if (status_ != nullptr) status_->set_active_id(turnsStatusId(filter_.isOpen));
  if (clear_ != nullptr) clear_->set_visible(activeWorkingTurnsFilters(filter_) > 0);
  refreshing_ = false;
}

void WorkingTurnsHistoryFilterBar::rebuildToggle() {
  clearChildren(*toggleHost_);
  const auto l10n = currentL10n();
  const int active = activeWorkingTurnsFilters(filter_);
  const int icon = expanded_ ? IconCodes::expandLess : IconCodes::tune;
  Gtk::Button* toggle = nullptr;
  if (!narrow_) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<IconGlyph>(icon, 18), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(expanded_ ? l10n->sOcultar() : l10n->sFiltros())),
                        Gtk::PACK_SHRINK);
    toggle = Gtk::make_managed<Gtk::Button>();
    toggle->add(*content);
    toggle->get_style_context()->add_class("tarvex-filter-chip");
    if (expanded_) toggle->get_style_context()->add_class("selected");
  } else {
    toggle = turnsHistoryIconButton(icon, "turns-history-filter-toggle",
                               std::string(expanded_ ? l10n->sOcultarFiltros() : l10n->sMostrarFiltros()));
  }
  toggle->set_name("turns-history-filter-toggle");
  toggle->set_valign(Gtk::ALIGN_CENTER);
  if (active > 0) toggle->get_style_context()->add_class("turns-history-filter-active");
  toggle->signal_clicked().connect([this] {
    expanded_ = !expanded_;
    revealer_->set_reveal_child(expanded_);
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuildToggle(); }));
  });
  toggleHost_->pack_start(*toggle, Gtk::PACK_SHRINK);
  auto* count = Gtk::make_managed<Gtk::Label>(std::to_string(active));
  count->set_name("turns-history-filter-count");
  count->get_style_context()->add_class("turns-history-filter-count");
  count->set_valign(Gtk::ALIGN_START);
  toggleHost_->pack_start(*count, Gtk::PACK_SHRINK);
  toggleHost_->show_all();
  count->set_visible(active > 0);
}

void WorkingTurnsHistoryFilterBar::rebuildExtras() {
  if (Gtk::Container* parent = search_->get_parent()) parent->remove(*search_);
  status_ = nullptr;
  clear_ = nullptr;
  clearChildren(*extras_);
  const auto l10n = currentL10n();
  auto* status = Gtk::make_managed<Gtk::ComboBoxText>();
  status_ = status;
  status->set_name("turns-history-status");
  status->set_tooltip_text(std::string(l10n->productStatus()));
  status->append("", std::string(l10n->sTodos()));
  status->append("open", std::string(l10n->sAbierto()));
  status->append("closed", std::string(l10n->sCerrado()));
  status->set_active_id(turnsStatusId(filter_.isOpen));
  status->signal_changed().connect([this, status] {
    if (refreshing_) return;
    const std::string id = status->get_active_id();
    std::optional<bool> chosen;
    if (!id.empty()) chosen = id == "open";
    if (chosen == filter_.isOpen) return;
    Glib::signal_idle().connect_once(whileAlive(*this, [this, chosen] { container_.read(workingTurnsFiltersProvider.notifier())->setFilterStatus(chosen); }));
  });
  Gtk::Widget* clear = nullptr;
  {
    Gtk::Button* button = nullptr;
    if (wide_ || !narrow_) {
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
      content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::filterListOff, 18), Gtk::PACK_SHRINK);
      content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sLimpiarFiltros())), Gtk::PACK_SHRINK);
      button = Gtk::make_managed<Gtk::Button>();
      button->add(*content);
      button->set_relief(Gtk::RELIEF_NONE);
    } else {
      button = turnsHistoryIconButton(IconCodes::filterListOff, "turns-history-clear-filters",
                                 std::string(l10n->sLimpiarFiltros()));
    }
    button->set_name("turns-history-clear-filters");
    button->set_valign(Gtk::ALIGN_CENTER);
    button->signal_clicked().connect(
        [this] { Glib::signal_idle().connect_once(whileAlive(*this, [this] { clearAll(); })); });
    clear = button;
    clear_ = button;
  }
  if (wide_) {
    // One line: search three parts, status two.
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* parts = Gtk::make_managed<Gtk::Grid>();
    parts->set_column_homogeneous(true);
    parts->set_column_spacing(8);
    parts->set_hexpand(true);
    parts->attach(*search_, 0, 0, 3, 1);
    parts->attach(*status, 3, 0, 2, 1);
    line->pack_start(*parts, Gtk::PACK_EXPAND_WIDGET);
    if (clear != nullptr) line->pack_start(*clear, Gtk::PACK_SHRINK);
    extras_->pack_start(*line, Gtk::PACK_SHRINK);
  } else {
    extras_->pack_start(*search_, Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_homogeneous(false);
    line->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
    if (clear != nullptr) line->pack_start(*clear, Gtk::PACK_SHRINK);
    extras_->pack_start(*line, Gtk::PACK_SHRINK);
  }
  extras_->show_all();
  clear_->set_visible(activeWorkingTurnsFilters(filter_) > 0);
}

void WorkingTurnsHistoryFilterBar::clearAll() {
  search_->set_text("");
  auto filter = container_.read(workingTurnsFiltersProvider.notifier());
  filter->setFilterStatus(std::nullopt);
  filter->setSearchQuery("");
}

}  // namespace tarvex
