// SPDX-License-Identifier: MIT
#include "features/comandas/comandas_view.h"

#include <glibmm/main.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/stack_trace.h"
#include "data/providers/auth_provider.h"
#include "features/comandas/comanda_card.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/chips.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notifications/notification_notifier.h"
#include "repositories/areas/area_providers.h"
#include "repositories/comandas/comanda_service.h"

namespace tarvex {
namespace {

// Shows the board of orders by area under a bar of filters. The view keeps its own copies of user,
// filter, areas and rows; provider callbacks refresh them and then redraw the bar, queue a rebuild
// of the cards, or both. Controls only write to the filter provider, and the change comes back
// through its listener. A drag measures the cards on screen and hands the new order to the
// service, and the board follows when new rows arrive. Card actions and reorder writes run in the
// view's scope_, so they outlast single cards.
constexpr int kComandasWideBar = 1024;
constexpr int kComandasAreaDropDownWidth = 180;

const ComponentCss comandasViewCss("comandas_view", R"(
.comandas-view { background-color: @surface; }
.comandas-area-header { font-family: "Poppins"; font-size: 16px; font-weight: 600; color: @on_surface; }
.comandas-area-icon { color: @primary; }
)");

// The board's layout for a width: what a rebuild must match.
struct ComandasLayoutKey {
  bool reorderable = false;
  ComandaGridGeometry grid;
  double reorderWidth = 0;
  bool operator==(const ComandasLayoutKey&) const = default;
};

// Fills only the part its mode uses and leaves the other at its default. Two keys of the same mode
// therefore differ only if the cards' geometry does, not whenever the width does.
ComandasLayoutKey comandasLayoutFor(bool reorderable, int width) {
  ComandasLayoutKey key;
  key.reorderable = reorderable;
  if (reorderable) {
    key.reorderWidth = comandaReorderCardWidth(width);
  } else {
    key.grid = comandaGridGeometry(width);
  }
  return key;
}

}  // namespace

ComandasView::ComandasView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container) {
  set_name("comandas-view");
  get_style_context()->add_class("comandas-view");
  filterBar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  filterBar_->set_name("comandas-filter-bar");
  filterBar_->set_margin_start(12);
  filterBar_->set_margin_end(12);
  filterBar_->set_margin_top(12);
  filterBar_->set_margin_bottom(4);
  pack_start(*filterBar_, Gtk::PACK_SHRINK);
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  states_ = Gtk::make_managed<AsyncContent>(
      *content_, AsyncContent::Options{.name = "comandas-board", .errorTitle = std::string(currentL10n()->sErrorAlCargarComandas())});
  pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Read before listening, so that the first build below already has a user and a filter to work
  // from.
  user_ = container_.read(authProvider);
  filter_ = container_.read(comandasFilterProvider);
  // The user's role decides both which filters are offered and what the cards allow, so both parts
  // are redrawn.
  subscriptions_ += container_.listen(authProvider, [this](const std::optional<UserViewModel>& user) {
    user_ = user;
    rebuildFilterBar();
    rebuild_.queue();
  });
  subscriptions_ += container_.listen(comandasFilterProvider, [this](const ComandasFilter& filter) {
    filter_ = filter;
    rebuildFilterBar();
    rebuild_.queue();
  });
  // Areas feed only the drop-down and rows only the cards, so each refreshes just its own part.
  subscriptions_ += followInto(container_, getAreasProvider, areas_, [this] { rebuildFilterBar(); });
  subscriptions_ += followInto(container_, watchComandasForUserProvider, rows_, [this] { rebuild_.queue(); });
  rebuildFilterBar();
  rebuildContent();
}

ComandasView::~ComandasView() = default;

void ComandasView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Has to be taken before width_ is overwritten. Going from 1000 to 1100 crosses the limit of
  // 1024 and redraws the bar; going from 1100 to 1300 does not.
  const bool wasWide = width_ >= kComandasWideBar;
  width_ = allocation.get_width();
  if (wasWide != (width_ >= kComandasWideBar)) {
    // The area drop-down is 180 wide on a wide bar and as wide as its content otherwise.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuildFilterBar(); }));
  }
  const bool reorderable = useReorderableComandaBoard(comandaBoardRights(user_ ? std::optional(user_->role) : std::nullopt), filter_);
  const ComandasLayoutKey now = comandasLayoutFor(reorderable, width_);
  // The same calculation for the width the list was built for. A resize that leaves the geometry
  // unchanged thus keeps the cards, while a new column count or card width queues a rebuild.
  const ComandasLayoutKey built = comandasLayoutFor(reorderable, laidOutFor_);
  if (laidOutFor_ < 0 || !(now == built)) rebuild_.queue();
}

// A rebuild during a drag would destroy the grip and the section that the release handler still
// refers to. It is only noted here, and the release queues it.
void ComandasView::rebuildUnlessDragging() {
  if (drag_) {
    rebuildAfterDrag_ = true;
    return;
  }
  rebuildContent();
}

void ComandasView::rebuildFilterBar() {
  clearChildren(*filterBar_);
  // Without a user the role is empty, which differs from every role below: the bar is shown, with
  // the drop-down too.
  const std::optional<UserRole> role = user_ ? std::optional(user_->role) : std::nullopt;
  // A waiter sees only ready orders: no filter at all.
  filterBar_->set_visible(role != UserRole::waiter);
  if (role == UserRole::waiter) return;
  const auto l10n = currentL10n();
  auto* chipsScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  chipsScroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  chipsScroller->set_size_request(-1, 40);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (ComandaFilterStatus status : comandaFilterStatuses()) {
    // A click only writes the status to the provider. The filter listener then rebuilds the bar,
    // which is how the selected chip changes.
    auto* chip = Gtk::make_managed<TarvexFilterChip>(
        comandaFilterStatusLabel(status, *l10n), filter_.status == status,
        [this, status] { container_.read(comandasFilterProvider.notifier())->setStatus(status); },
        Gtk::make_managed<IconGlyph>(comandaFilterStatusIcon(status), 16));
    // "All" is handled first because the other branch dereferences the status that belongs to the
    // filter.
    chip->set_name("comandas-filter-" + std::string(status == ComandaFilterStatus::all
                                                        ? "all"
                                                        : enumName(*selectedComandaStatus(status))));
    chip->set_valign(Gtk::ALIGN_CENTER);
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  chipsScroller->add(*chips);
  filterBar_->pack_start(*chipsScroller, Gtk::PACK_EXPAND_WIDGET);
  if (role != UserRole::areaWorker) {
    const int width = width_ >= kComandasWideBar ? kComandasAreaDropDownWidth : -1;
    // While the areas load, a progress bar holds the place. After an error or with an empty list
    // nothing is put there.
    if (areas_.isLoading()) {
      auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
      progress->set_size_request(kComandasAreaDropDownWidth, -1);
      progress->set_valign(Gtk::ALIGN_CENTER);
      progress->pulse();
      filterBar_->pack_end(*progress, Gtk::PACK_SHRINK);
    } else if (areas_.hasValue() && !areas_.value().empty()) {
      auto* areas = Gtk::make_managed<Gtk::ComboBoxText>();
      areas->set_name("comandas-area-filter");
      areas->set_tooltip_text(std::string(l10n->productAreaLabel()));
      // The empty id stands for no area filter, both when the present choice is set and when a new
      // one is read back.
      areas->append("", std::string(l10n->sTodas()));
      for (const Area& area : areas_.value()) areas->append(area.id, area.name);
      areas->set_active_id(filter_.areaId.value_or(""));
      areas->set_size_request(width, -1);
      areas->set_valign(Gtk::ALIGN_CENTER);
      // Connected after set_active_id, so setting the present choice does not count as a change by
      // the user.
      areas->signal_changed().connect([this, areas] {
        const std::string id = areas->get_active_id();
        const std::optional<std::string> chosen = id.empty() ? std::nullopt : std::optional<std::string>(id);
        if (chosen == filter_.areaId) return;
        // The bar is rebuilt by the new filter: not from inside its own signal.
        Glib::signal_idle().connect_once(whileAlive(*this,
            [this, chosen] { container_.read(comandasFilterProvider.notifier())->setAreaId(chosen); }));
      });
      filterBar_->pack_end(*areas, Gtk::PACK_SHRINK);
    }
  }
  filterBar_->show_all();
}

// Starts from an empty box each time and picks one of four states. Loading and error are ruled out
// before the value is read, so value() is called only when there is one.
void ComandasView::rebuildContent() {
  clearChildren(*content_);
  const auto l10n = currentL10n();
  if (rows_.isLoading()) {
    states_->showLoading();
  } else if (rows_.hasError()) {
    states_->showError(rows_.error());
  } else if (rows_.value().empty()) {
    auto* empty = Gtk::make_managed<EmptyState>(
        EmptyState::Options{.icon = IconCodes::receipt,
                            .title = std::string(l10n->sNoHayComandas()),
                            .message = std::string(l10n->sLasComandasApareceranAquiCuandoSeRealicenPedidos())});
    empty->set_name("comandas-empty");
    empty->set_valign(Gtk::ALIGN_CENTER);
    states_->showEmpty(*empty);
  } else {
    showList(rows_.value());
    // The widgets just built are still hidden; this shows them before the content is brought up.
    content_->show_all();
    states_->showContent();
  }
}

Gtk::Widget* ComandasView::areaHeader(const Area& area, bool first) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->set_name("comandas-area-" + area.id);
  header->set_margin_top(first ? 0 : 16);
  header->set_margin_bottom(8);
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::place, 20);
  icon->get_style_context()->add_class("comandas-area-icon");
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>(area.name);
  name->get_style_context()->add_class("comandas-area-header");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  name->set_xalign(0);
  header->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  return header;
}

Gtk::Widget* ComandasView::card(const ComandaBoardRow& row, bool reorderable) {
  const ComandaBoardRights rights = comandaBoardRights(user_ ? std::optional(user_->role) : std::nullopt);
  // The host gives the card the view's scope and a check by id, so a cancel dialog opened from a
  // card goes on when a rebuild replaces that card.
  return Gtk::make_managed<ComandaCard>(
      container_, row, rights, reorderable,
      ComandaCardHost{&scope_, [this](const std::string& id) { return showsComanda(id); }});
}

// Answers for what the user can see now: false while the view is unmapped or the rows are loading
// or failed. A cancel confirmed at such a moment is dropped by the card's task.
bool ComandasView::showsComanda(const std::string& comandaId) const {
  if (!get_mapped() || !rows_.hasValue()) return false;
  for (const ComandaBoardRow& row : rows_.value())
    if (row.comanda.id == comandaId) return true;
  return false;
}

void ComandasView::showList(const std::vector<ComandaBoardRow>& rows) {
  const ComandaBoardRights rights = comandaBoardRights(user_ ? std::optional(user_->role) : std::nullopt);
  const bool reorderable = useReorderableComandaBoard(rights, filter_);
  // Before the first allocation has been recorded, the widget's own width serves instead.
  const int width = width_ > 0 ? width_ : get_allocated_width();
  // Remembered so that on_size_allocate can tell whether a new width needs another layout.
  laidOutFor_ = width;
  const ComandasLayoutKey layout = comandasLayoutFor(reorderable, width);
  // Kept as a member because reorder looks the area up here later. The index given to attachDrag
  // is a position in these rows.
  groups_ = groupComandasByArea(rows);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  list->set_name("comandas-list");
  list->set_margin_start(kComandaBoardGap);
  list->set_margin_end(kComandaBoardGap);
  list->set_margin_top(kComandaBoardGap);
  list->set_margin_bottom(kComandaBoardGap);
  bool first = true;
  for (const ComandaAreaGroup& group : groups_) {
    list->pack_start(*areaHeader(group.area, first), Gtk::PACK_SHRINK);
    first = false;
    if (reorderable) {
      // As many cards to a line as fit; every card of the area is built.
      auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kComandaBoardGap);
      section->set_name("comandas-section-" + group.area.id);
      // A line of n cards has only n - 1 gaps, so one gap is added back to the room before
      // dividing by card plus gap. With a gap of 10, cards of 300 and a width of 950 this is 940 /
      // 310, so 3 cards, which take 920 of the 930 inside the margins.
      const int fit = static_cast<int>((width - 2 * kComandaBoardGap + kComandaBoardGap) /
                                       (layout.reorderWidth + kComandaBoardGap));
      // At least one card to a line, however narrow the view; a zero would break the remainder
      // below.
      const std::size_t perLine = static_cast<std::size_t>(std::max(1, fit));
      Gtk::Box* line = nullptr;
      for (std::size_t i = 0; i < group.rows.size(); ++i) {
        // True for the first card as well, so line is set before anything is packed into it.
        if (i % perLine == 0) {
          line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kComandaBoardGap);
          section->pack_start(*line, Gtk::PACK_SHRINK);
        }
        // The cast holds because card() creates nothing but ComandaCard; the concrete type is
        // needed for handle().
        auto* cardWidget = static_cast<ComandaCard*>(card(group.rows[i], true));
        cardWidget->set_size_request(static_cast<int>(layout.reorderWidth), -1);
        cardWidget->set_valign(Gtk::ALIGN_START);
        cardWidget->set_halign(Gtk::ALIGN_START);
        line->pack_start(*cardWidget, Gtk::PACK_SHRINK);
        if (cardWidget->handle() != nullptr) attachDrag(*cardWidget->handle(), *section, group.area.id, i);
      }
      list->pack_start(*section, Gtk::PACK_SHRINK);
      continue;
    }
    // Must be at least 1, or the loop below would not move on.
    const std::size_t columns = static_cast<std::size_t>(layout.grid.columns);
    for (std::size_t start = 0; start < group.rows.size(); start += columns) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kComandaBoardGap);
      line->set_name("comandas-line");
      line->set_margin_bottom(kComandaBoardGap);
      // The last line may be short: 7 cards in 3 columns start lines at 0, 3 and 6, and the last
      // holds one card.
      for (std::size_t i = start; i < std::min(start + columns, group.rows.size()); ++i) {
        Gtk::Widget* cardWidget = card(group.rows[i], false);
        // Rounded down so that the cards of a line together never ask for more than the calculated
        // width.
        cardWidget->set_size_request(static_cast<int>(std::floor(layout.grid.cardWidth)), -1);
        cardWidget->set_valign(Gtk::ALIGN_START);
        cardWidget->set_halign(Gtk::ALIGN_START);
        line->pack_start(*cardWidget, Gtk::PACK_SHRINK);
      }
      list->pack_start(*line, Gtk::PACK_SHRINK);
    }
  }
  scroller->add(*list);
  content_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
}

// Wires one grip for press, motion and release, which share drag_. The index is the card's place
// when the list was built and holds until the next rebuild.
void ComandasView::attachDrag(Gtk::Widget& handle, Gtk::Box& section, const std::string& areaId, std::size_t index) {
  handle.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  handle.signal_button_press_event().connect([this, areaId, index](GdkEventButton* event) {
    // The type is checked too because GTK sends extra press events for double and triple clicks,
    // which must not start a drag anew.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    drag_ = Drag{areaId, index, false};
    return true;
  });
  handle.signal_motion_notify_event().connect([this](GdkEventMotion*) {
    if (drag_) drag_->moved = true;
    return drag_.has_value();
  });
  handle.signal_button_release_event().connect([this, &handle, &section](GdkEventButton* event) {
    if (event->button != 1 || !drag_) return false;
    // Copied first, since the reset below destroys the original. Clearing drag_ ends the time in
    // which rebuilds are held back.
    const Drag drag = *drag_;
    drag_.reset();
    // Queued and not done in place, because the cards on screen are still measured below.
    if (std::exchange(rebuildAfterDrag_, false)) rebuild_.queue();
    // A press without movement is only a click on the grip: it is handled, but nothing is
    // reordered.
    if (!drag.moved) return true;
    int x = 0, y = 0;
    // The event counts from the grip's corner, whereas the cards are measured from the section's.
    handle.translate_coordinates(section, static_cast<int>(event->x), static_cast<int>(event->y), x, y);
    // The slot still counts the dragged card. With A B C D and B (from 1) dropped behind C, three
    // cards are passed, so slot is 3 and the target 2, giving A C B D. Dropped in front of A, slot
    // and target are both 0.
    const std::size_t slot = dropSlot(section, x, y);
    // The place among the cards as they stand, the dragged one included.
    const std::size_t to = slot > drag.from ? slot - 1 : slot;
    Glib::signal_idle().connect_once(
        whileAlive(*this, [this, drag, to] { reorder(drag.areaId, drag.from, to); }));
    return true;
  });
}

// Returns a number from 0 to the count of cards. With lines of 3, a pointer on the second line
// just past the middle of its first card gives 3 + 1 = 4.
std::size_t ComandasView::dropSlot(Gtk::Box& section, double x, double y) const {
  // The cards in reading order; a card counts as passed when the pointer is
  // below its line or right of its middle on its line.
  std::size_t slot = 0;
  for (Gtk::Widget* line : section.get_children()) {
    auto* cards = dynamic_cast<Gtk::Box*>(line);
    if (cards == nullptr) continue;
    for (Gtk::Widget* child : cards->get_children()) {
      int left = 0, top = 0;
      child->translate_coordinates(section, 0, 0, left, top);
      const int width = child->get_allocated_width();
      const int height = child->get_allocated_height();
      const bool lineAbove = y >= top + height;
      const bool sameLine = y >= top && y < top + height;
      if (lineAbove || (sameLine && x > left + width / 2.0)) ++slot;
    }
  }
  return slot;
}

// Runs from an idle callback after the release, so the area is looked up again and may be gone.
// The board itself is not touched here: the cards move only when new rows come in.
void ComandasView::reorder(const std::string& areaId, std::size_t from, std::size_t to) {
  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const ComandaAreaGroup& g) { return g.area.id == areaId; });
  if (group == groups_.end()) return;
  // No result means there is no new order to save, so nothing is written.
  const std::optional<std::vector<std::string>> ids = reorderedComandaIds(group->rows, from, to);
  if (!ids) return;
  ProviderContainer* container = &container_;
  // As in the card, the coroutine gets copies as parameters, because the lambda itself does not
  // live as long as the write.
  scope_.spawn([](ProviderContainer* owner, std::string area, std::vector<std::string> ordered) -> Task<void> {
    try {
      std::shared_ptr<ComandaService> service = owner->read(comandaServiceProvider);
      auto write = service->reorderComandasInArea(std::move(area), std::move(ordered));
      co_await std::move(write);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      owner->read(notificationProvider.notifier())->notifyCaught(std::current_exception(), captureStackTrace(1));
    }
  }(container, areaId, *ids));
}

}  // namespace tarvex
