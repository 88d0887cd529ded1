// SPDX-License-Identifier: MIT
#include "features/common/filters/record_filter_bar.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/revealer.h>

#include "core/l10n/app_localizations.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/filters/report_filters_bar.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds a date bar with a toggle beside it and, in a revealer below, a search field, choice lists
// and a clear button. Input goes out through the callbacks in options_, and the screen's answer
// comes back through show, which stores it in shown_ and adjusts the controls. refreshing_ is up
// while show sets the search field or a list, so that this is not reported as input. The toggle,
// the lists and the clear button finish their work in an idle callback, because it can replace the
// very control that was used.
constexpr int kRecordFilterBarWide = 1024;
constexpr int kRecordFilterBarChip = 600;

const ComponentCss recordFilterBarCss("record_filter_bar", R"(
.record-filter-count { min-width: 16px; min-height: 16px; border-radius: 8px; background-color: @error;
  color: @on_error; font-family: "Poppins"; font-size: 10px; font-weight: 700; padding: 0 4px; }
.record-filter-active, .record-filter-active label, .record-filter-active .tarvex-icon { color: @primary; }
.record-filter-error { color: @error; }
)");

Gtk::Button* recordFilterIconButton(int icon, const std::string& name, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*Gtk::make_managed<IconGlyph>(icon, 20));
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_name(name);
  button->set_tooltip_text(tooltip);
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

}  // namespace

RecordFilterBar::RecordFilterBar(Options options, std::vector<RecordFilterChoice> choices, RecordFilterShown shown)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      options_(std::move(options)),
      choices_(std::move(choices)),
      shown_(std::move(shown)) {
  set_name(options_.prefix + "-filter-bar");
  // One id per choice from here on, so both can be indexed by the same number; ids that were not
  // given become "", the entry for no choice.
  shown_.chosenIds.resize(choices_.size());
  toggleHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  dates_ = Gtk::make_managed<ReportFiltersBar>(ReportFiltersBar::Options{
      .range = shown_.range,
      .onRangeChanged = [this](ReportDateRange range) { options_.onRange(range); },
      .leading = nullptr});
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->pack_start(*dates_, Gtk::PACK_EXPAND_WIDGET);
  top->pack_end(*toggleHost_, Gtk::PACK_SHRINK);
  pack_start(*top, Gtk::PACK_SHRINK);

  revealer_ = Gtk::make_managed<Gtk::Revealer>();
  revealer_->set_name(options_.prefix + "-extra-filters");
  revealer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  revealer_->set_transition_duration(200);
  extras_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  revealer_->add(*extras_);
  pack_start(*revealer_, Gtk::PACK_SHRINK);

  const auto l10n = currentL10n();
  // The field starts empty on every visit, even while the filter keeps a text.
  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name(options_.prefix + "-search");
  search_->set_placeholder_text(options_.searchHint);
  search_->set_tooltip_text(std::string(l10n->commonSearch()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  // The clear icon follows the text in any case; the report to the screen is left out while
  // refreshing_ is up.
  search_->signal_changed().connect([this] {
    const std::string text = search_->get_text();
    search_->set_icon_from_icon_name(text.empty() ? "" : "edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    if (!refreshing_) options_.onSearch(text);
  });
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    // Done without raising refreshing_, so the changed handler reports the empty text as a search.
    if (position == Gtk::ENTRY_ICON_SECONDARY) search_->set_text("");
  });
  if (options_.searchKeepsFilterText) {
    refreshing_ = true;
    search_->set_text(shown_.searchQuery);
    refreshing_ = false;
  }
  // The search field outlives the rebuilds of the extras.
  search_->reference();
  rebuildToggle();
  rebuildExtras();
  show_all();
  if (!options_.withDates) {
    // Comes after the bar's own show_all, which hide then undoes; the mark keeps a later show_all
    // of the page from bringing the dates back.
    dates_->set_no_show_all(true);
    dates_->hide();
  }
}

RecordFilterBar::~RecordFilterBar() {
  // Idle callbacks still queued hold tokens of this bar; ending them first keeps them from running
  // on a half destroyed object.
  WidgetLiveness(*this).end();
  if (Gtk::Container* parent = search_->get_parent()) parent->remove(*search_);
  search_->unreference();
}

void RecordFilterBar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int width = allocation.get_width();
  const bool wide = width >= kRecordFilterBarWide;
  const bool narrow = width < kRecordFilterBarChip;
  // Widths from 1024 up are wide, those below 600 narrow, and 600 to 1023 neither. Only a change
  // between these goes on, so a resize from 700 to 900 builds nothing.
  if (wide == wide_ && narrow == narrow_) return;
  wide_ = wide;
  narrow_ = narrow;
  // Children are not replaced in the middle of an allocation. The flags are already set, so
  // several queued rebuilds all build the latest form.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] {
    rebuildToggle();
    rebuildExtras();
  }));
}

// Brings the controls into line with the screen's filter. Only an emptied query reaches the search
// field; any other leaves what is typed there alone.
void RecordFilterBar::show(RecordFilterShown shown) {
  shown.chosenIds.resize(choices_.size());
  const bool countChanged = shown.activeCount != shown_.activeCount;
  shown_ = std::move(shown);
  // The field follows a reset made elsewhere.
  if (shown_.searchQuery.empty() && !search_->get_text().empty()) {
    refreshing_ = true;
    search_->set_text("");
    refreshing_ = false;
  }
  // setRange rebuilds the whole date bar, so it is called only for a different range.
  if (dates_->range() != shown_.range) dates_->setRange(shown_.range);
  if (countChanged) rebuildToggle();
  refreshChoices();
}

// An index past the end is ignored. The chosen id stays in shown_ while a list loads, so the
// selection comes back when the rebuild has its entries.
void RecordFilterBar::setChoice(std::size_t index, RecordFilterChoice choice) {
  if (index >= choices_.size()) return;
  choices_[index] = std::move(choice);
  rebuildExtras();
}

// Selects in each list what the filter holds, which also undoes a pick that the screen did not
// take over.
void RecordFilterBar::refreshChoices() {
  // set_active_id emits the changed signal, which the handler in rebuildExtras drops while this is
  // up.
  refreshing_ = true;
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    if (lists_[i] != nullptr && lists_[i]->get_active_id() != shown_.chosenIds[i]) {
      lists_[i]->set_active_id(shown_.chosenIds[i]);
    }
  }
  if (clear_ != nullptr) clear_->set_visible(shown_.activeCount > 0);
  refreshing_ = false;
}

// Replaces the button and the badge from expanded_, narrow_ and the count; both forms of the
// button get the same name and click handler.
void RecordFilterBar::rebuildToggle() {
  clearChildren(*toggleHost_);
  const auto l10n = currentL10n();
  const int active = shown_.activeCount;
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
    toggle = recordFilterIconButton(icon, "",
                                    std::string(expanded_ ? l10n->sOcultarFiltros() : l10n->sMostrarFiltros()));
  }
  toggle->set_name(options_.prefix + "-filter-toggle");
  toggle->set_valign(Gtk::ALIGN_CENTER);
  if (active > 0) toggle->get_style_context()->add_class("record-filter-active");
  // The revealer reacts at once, but the button waits: rebuildToggle removes it, which must not
  // happen while its own clicked signal is running.
  toggle->signal_clicked().connect([this] {
    expanded_ = !expanded_;
    revealer_->set_reveal_child(expanded_);
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuildToggle(); }));
  });
  toggleHost_->pack_start(*toggle, Gtk::PACK_SHRINK);
  auto* count = Gtk::make_managed<Gtk::Label>(std::to_string(active));
  count->set_name(options_.prefix + "-filter-count");
  count->get_style_context()->add_class("record-filter-count");
  count->set_valign(Gtk::ALIGN_START);
  toggleHost_->pack_start(*count, Gtk::PACK_SHRINK);
  toggleHost_->show_all();
  // Hidden at 0 even when the page it sits in is shown all at once.
  count->set_no_show_all(true);
  count->set_visible(active > 0);
}

void RecordFilterBar::rebuildExtras() {
  // Taken out before clearChildren, so the field keeps its text and handlers and can be packed
  // again below.
  if (Gtk::Container* parent = search_->get_parent()) parent->remove(*search_);
  // Reset before the old widgets go, so no pointer to one is left. Each choice keeps its slot,
  // null when it is loading or has failed.
  lists_.assign(choices_.size(), nullptr);
  clear_ = nullptr;
  clearChildren(*extras_);
  const auto l10n = currentL10n();
  // One widget per choice in the same order, whatever its kind: the wide line looks up parts by
  // the same index.
  std::vector<Gtk::Widget*> choiceWidgets;
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    const RecordFilterChoice& choice = choices_[i];
    if (choice.loading) {
      auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
      progress->set_name(choice.name + "-loading");
      progress->set_valign(Gtk::ALIGN_CENTER);
      progress->pulse();
      choiceWidgets.push_back(progress);
      continue;
    }
    if (choice.error) {
      auto* error = Gtk::make_managed<Gtk::Label>(*choice.error);
      error->set_name(choice.name + "-error");
      error->get_style_context()->add_class("record-filter-error");
      choiceWidgets.push_back(error);
      continue;
    }
    auto* list = Gtk::make_managed<Gtk::ComboBoxText>();
    list->set_name(choice.name);
    list->set_tooltip_text(choice.label);
    for (const auto& [id, text] : choice.entries) list->append(id, text);
    // Selected before the handler is connected, so the first selection is not taken for the
    // user's.
    list->set_active_id(shown_.chosenIds[i]);
    // The handler keeps the index, not the choice: setChoice may have put another in its place by
    // the time the idle callback runs, while the number of choices does not change.
    list->signal_changed().connect([this, list, i] {
      if (refreshing_) return;
      const std::string id = list->get_active_id();
      if (id == shown_.chosenIds[i]) return;
      // After the list's own signal: the choice may rebuild this bar.
      Glib::signal_idle().connect_once(whileAlive(*this, [this, i, id] { choices_[i].onChosen(id); }));
    });
    lists_[i] = list;
    choiceWidgets.push_back(list);
  }
  Gtk::Button* clear = nullptr;
  if (!narrow_) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::filterListOff, 18), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->sLimpiarFiltros())), Gtk::PACK_SHRINK);
    clear = Gtk::make_managed<Gtk::Button>();
    clear->add(*content);
    clear->set_relief(Gtk::RELIEF_NONE);
  } else {
    clear = recordFilterIconButton(IconCodes::filterListOff, "", std::string(l10n->sLimpiarFiltros()));
  }
  clear->set_name(options_.prefix + "-clear-filters");
  clear->set_valign(Gtk::ALIGN_CENTER);
  clear->signal_clicked().connect([this] {
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      // Emptied silently, so the screen hears onClearAll once and not a search for "" as well.
      refreshing_ = true;
      search_->set_text("");
      refreshing_ = false;
      options_.onClearAll();
    }));
  });
  clear_ = clear;
  if (wide_) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* parts = wideFilterGrid();
    parts->attach(*search_, 0, 0, 3, 1);
    // The search field fills columns 0 to 2. With two choices of 2 parts, the first takes 3 and 4
    // and the second 5 and 6, so the line has 7 equal columns.
    int column = 3;
    for (std::size_t i = 0; i < choiceWidgets.size(); ++i) {
      parts->attach(*choiceWidgets[i], column, 0, choices_[i].parts, 1);
      column += choices_[i].parts;
    }
    line->pack_start(*parts, Gtk::PACK_EXPAND_WIDGET);
    line->pack_start(*clear, Gtk::PACK_SHRINK);
    extras_->pack_start(*line, Gtk::PACK_SHRINK);
  } else {
    extras_->pack_start(*search_, Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // The parts of a choice play no role here: the lists share the spare width of one line.
    for (Gtk::Widget* widget : choiceWidgets) line->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
    line->pack_start(*clear, Gtk::PACK_SHRINK);
    extras_->pack_start(*line, Gtk::PACK_SHRINK);
  }
  extras_->show_all();
  clear_->set_visible(shown_.activeCount > 0);
}

std::string recordFilterErrorText() { return std::string(currentL10n()->commonError()); }

Gtk::Grid* wideFilterGrid() {
  auto* parts = Gtk::make_managed<Gtk::Grid>();
  parts->set_column_homogeneous(true);
  parts->set_column_spacing(8);
  parts->set_hexpand(true);
  return parts;
}

RecordFilterChoice userFilterChoice(std::string name, const std::optional<std::vector<User>>& users, bool failed,
                                    std::function<void(std::string)> onChosen) {
  const auto l10n = currentL10n();
  RecordFilterChoice choice{.name = std::move(name), .label = std::string(l10n->sUsuario()), .entries = {},
                            .onChosen = std::move(onChosen)};
  choice.entries.emplace_back("", std::string(l10n->sTodosLosUsuarios()));
  // Failure is tested first, so a failed load without users does not look like one still running.
  // Users that arrived as an empty vector give a list with just the first entry.
  if (failed) choice.error = recordFilterErrorText();
  else if (!users) choice.loading = true;
  else for (const User& user : *users) choice.entries.emplace_back(user.id, user.name);
  return choice;
}

}  // namespace tarvex
