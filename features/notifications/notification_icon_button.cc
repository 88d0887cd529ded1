// SPDX-License-Identifier: MIT
#include "features/notifications/notification_icon_button.h"

#include <gtkmm.h>

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/margins.h"
#include "features/common/theme/component_css.h"
#include "features/common/theme/text_style.h"
#include "features/update/update_dialog.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notification_center/notification_center.h"
#include "presentation/update/update_notifier.h"

namespace tarvex {
namespace {

// Puts a bell with an unread count in the top bars and opens a popup card listing the notices. The
// button and the card each listen to the stream of notificationCenterProvider: the button recounts
// its badge, the card rebuilds its content. Opening the card marks everything read shortly after
// its first render, and that change comes back through the same stream. The card is sized and
// placed by notificationsPopupRectangle. Tapping a tile marks its notice read, closes the popup
// and, if an update manifest is held, opens the update dialog over the widget the popup was opened
// from.
const ComponentCss notificationsCss("notifications", R"(
.tarvex-notification-badge { background-color: @error; color: @on_error; border-radius: 8px; padding: 0 4px;
  font-size: 10px; font-weight: 700; min-width: 8px; }
.tarvex-notifications-card { background-color: @surface_container; border-radius: 16px;
  box-shadow: 0 4px 16px alpha(black, 0.25); }
.tarvex-notifications-icon { color: @primary; }
.tarvex-notification-muted { color: @on_surface_variant; }
.tarvex-notification-unread { font-weight: 600; }
.tarvex-notification-tile { padding: 10px 16px; }
.tarvex-notification-tile:hover { background-color: alpha(@primary, 0.06); }
.tarvex-notification-kind-info { color: @on_surface_variant; }
.tarvex-notification-kind-success { color: @tertiary; }
.tarvex-notification-kind-warning { color: @secondary; }
.tarvex-notification-kind-error { color: @error; }
.tarvex-notification-kind-update { color: @primary; }
)");

constexpr int kBellIcon = 0xF237;
constexpr int kNotificationsPopupTop = 64;

// The class name points at a string literal, so a look can be copied freely and owns nothing.
struct TileLook {
  int icon;
  const char* cssClass;
};

// The switch has no default, so a compiler can warn when a new type is left out. Each class named
// here needs its colour rule in the stylesheet above.
TileLook tileLook(NotificationType type) {
  switch (type) {
    case NotificationType::info: return {0x100004, "tarvex-notification-kind-info"};
    case NotificationType::success: return {0xEF48, "tarvex-notification-kind-success"};
    case NotificationType::warning: return {0xF4AE, "tarvex-notification-kind-warning"};
    case NotificationType::error: return {0x100003, "tarvex-notification-kind-error"};
    case NotificationType::update: return {0xEFF2, "tarvex-notification-kind-update"};
  }
  // Reached just for a value outside the named types, which then looks like info.
  return {0x100004, "tarvex-notification-kind-info"};
}

// Builds one tile from a snapshot of the item. The age is computed here from the given time and
// does not advance until the card renders again.
Gtk::Widget* notificationTile(const NotificationItem& item, Clock::TimePoint now, std::function<void()> onTap) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("notification-tile-" + item.id);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class("tarvex-notification-tile");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  const TileLook look = tileLook(item.type);
  auto* icon = Gtk::make_managed<IconGlyph>(look.icon, 24);
  icon->get_style_context()->add_class(look.cssClass);
  icon->set_valign(Gtk::ALIGN_START);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(item.title);
  title->set_name("notification-title");
  title->set_xalign(0);
  applyTextStyle(*title, TextStyle::bodyMedium);
  // Depends on the item as it was at this render, so the emphasis goes when the card is rebuilt
  // after the notices are marked read.
  if (!item.read) title->get_style_context()->add_class("tarvex-notification-unread");
  auto* body = Gtk::make_managed<Gtk::Label>(item.body);
  body->set_xalign(0);
  // The limit of two lines takes effect only with both wrapping and ellipsizing switched on;
  // without either, GTK ignores it.
  body->set_line_wrap(true);
  body->set_lines(2);
  body->set_ellipsize(Pango::ELLIPSIZE_END);
  body->get_style_context()->add_class("tarvex-notification-muted");
  applyTextStyle(*body, TextStyle::labelMedium);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  column->pack_start(*body, Gtk::PACK_SHRINK);
  // The text column takes the spare width, which pushes the age to the right edge.
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  auto* age = Gtk::make_managed<Gtk::Label>(notificationAge(item.createdAt, now));
  age->set_name("notification-age");
  age->set_valign(Gtk::ALIGN_START);
  age->get_style_context()->add_class("tarvex-notification-muted");
  applyTextStyle(*age, TextStyle::labelSmall);
  row->pack_start(*age, Gtk::PACK_SHRINK);
  button->add(*row);
  button->signal_clicked().connect(std::move(onTap));
  return button;
}

/// The popup's card; it follows the centre's list.
class NotificationsPopupCard : public Gtk::Box {
 public:
  // Renders, queues the marking and then subscribes. The idle callback cannot run before the
  // constructor returns, so the subscription is in place when the marking changes the list.
  NotificationsPopupCard(ProviderContainer& container, Gtk::Widget* origin, std::function<void()> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), origin_(origin), close_(std::move(close)) {
    set_name("notifications-popup");
    get_style_context()->add_class("tarvex-notifications-card");
    // The first frame shows what was unread; everything is read from then on.
    auto centre = container_.read(notificationCenterProvider.notifier());
    render(centre->state());
    // Default idle priority is below GTK's redraw priority, so pending drawing goes ahead of the
    // marking.
    Glib::signal_idle().connect_once(whileAlive(*this, [centre] { centre->markAllRead(); }));
    watch_ = centre->stream().listen(whileAlive(*this, [this](const std::vector<NotificationItem>&) {
      // Several changes before the next idle moment cause one rebuild: three in a row queue a
      // single render. Waiting also matters because a tile's own click calls markRead, and
      // rendering on the spot could destroy the button while its handler is running.
      if (queued_) return;
      queued_ = true;
      Glib::signal_idle().connect_once(whileAlive(*this, [this] {
        // Cleared before rendering, so a change that arrives during the render queues another one.
        // The list is read from the centre at this point and not taken from the event, which may
        // be older.
        queued_ = false;
        render(container_.read(notificationCenterProvider.notifier())->state());
      }));
    }));
  }
  // Cuts off the queued idle callbacks and the stream listener before the members go.
  ~NotificationsPopupCard() override { WidgetLiveness(*this).end(); }

 private:
  // Rebuilds the whole card from the list, header included, so no widget from an earlier render
  // may be kept in a field.
  void render(const std::vector<NotificationItem>& items) {
    clearChildren(*this);
    const auto l10n = currentL10n();
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    setMargins(*header, {.start = 16, .end = 8, .top = 8, .bottom = 8});
    auto* icon = Gtk::make_managed<IconGlyph>(kBellIcon, 22);
    icon->get_style_context()->add_class("tarvex-notifications-icon");
    header->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>(std::string(l10n->notificationsTitle()));
    title->set_xalign(0);
    applyTextStyle(*title, TextStyle::titleMedium);
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    auto* close = Gtk::make_managed<Gtk::Button>();
    close->set_name("notifications-close");
    close->set_relief(Gtk::RELIEF_NONE);
    close->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 18));
    setAccessibleName(*close, std::string(l10n->commonClose()));
    auto closePopup = close_;
    close->signal_clicked().connect([closePopup] { closePopup(); });
    header->pack_start(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
    // An empty card is 160 high; a full one as high as its list, cut by the placement.
    set_size_request(-1, items.empty() ? 160 : -1);
    if (items.empty()) {
      auto* empty = Gtk::make_managed<Gtk::Label>(std::string(l10n->notificationsEmpty()));
      empty->set_name("notifications-empty");
      empty->get_style_context()->add_class("tarvex-notification-muted");
      pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
      scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      // Passes the list's natural height up to the card; notificationsPopupRectangle reads it from
      // there to size the popup. Otherwise a long list would ask for little more than the
      // scroller's minimum.
      scroller->set_propagate_natural_height(true);
      scroller->set_vexpand(true);
      auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      // One reading of the centre's clock serves the whole list, so all ages are measured from the
      // same instant.
      const Clock::TimePoint now = container_.read(notificationCenterProvider.notifier())->clock()->now();
      bool first = true;
      for (const NotificationItem& item : items) {
        // Separators go between tiles and not before the first: three notices give two lines.
        if (!first) list->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
        first = false;
        // The tap handler captures copies instead of this, because it carries on after the popup
        // has closed.
        ProviderContainer* container = &container_;
        auto closePopup2 = close_;
        const std::string id = item.id;
        Gtk::Widget* origin = origin_;
        list->pack_start(*notificationTile(item, now,
                                           [container, closePopup2, id, origin] {
                                             // Locals first: closing frees this closure.
                                             ProviderContainer* c = container;
                                             Gtk::Widget* o = origin;
                                             std::function<void()> closeNow = closePopup2;
                                             c->read(notificationCenterProvider.notifier())->markRead(id);
                                             // Asked before closing and kept in a local, as the
                                             // captures are gone afterwards.
                                             const bool hasManifest =
                                                 c->read(updateProvider.notifier())->state().manifest.has_value();
                                             // From here on just the stack locals may be used.
                                             closeNow();
                                             if (hasManifest && o) showUpdateDialog(*o, *c);
                                           }),
                         Gtk::PACK_SHRINK);
      }
      scroller->add(*list);
      pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    }
    // GTK widgets start hidden, and a later render adds children to a card already on screen, so
    // they have to be shown here.
    show_all_children();
  }

  ProviderContainer& container_;
  // Not owned, and may be null, in which case a tap opens no update dialog.
  Gtk::Widget* origin_;
  std::function<void()> close_;
  Subscription watch_;
  // True from the first change until the idle render it queued begins.
  bool queued_ = false;
};

}  // namespace

// For example, a window 1000 wide gives 380 and 16, while one 500 wide gives 460 and 8. The switch
// is at exactly 800, which still counts as wide.
NotificationsPopupPlace notificationsPopupPlace(int windowWidth) {
  if (windowWidth >= 800) return {380, 16};
  return {static_cast<int>(std::lround(windowWidth * 0.92)), 8};
}

// Example: in a window of 1200 by 800, a card asking for 900 is cut to 560 and placed at x 1200 -
// 16 - 380 = 804, y 64.
Gdk::Rectangle notificationsPopupRectangle(Gtk::Widget& card, int windowWidth, int windowHeight) {
  const NotificationsPopupPlace place = notificationsPopupPlace(windowWidth);
  int minimum = 0;
  int natural = 0;
  // The width is settled first because the wrapped texts make the height depend on it.
  card.get_preferred_height_for_width(place.width, minimum, natural);
  // The card's minimum wins over the 70 % limit: in a window 200 high the limit is 140, yet a
  // minimum of 160 is kept. The fraction of the limit is dropped.
  const int height = std::max(minimum, std::min(natural, static_cast<int>(windowHeight * 0.7)));
  return Gdk::Rectangle(windowWidth - place.rightMargin - place.width, kNotificationsPopupTop, place.width, height);
}

NotificationIconButton::NotificationIconButton(ProviderContainer& container) : container_(container) {
  set_name("notification-bell");
  set_relief(Gtk::RELIEF_NONE);
  set_valign(Gtk::ALIGN_CENTER);
  const auto l10n = currentL10n();
  set_tooltip_text(std::string(l10n->notificationsTitle()));
  setAccessibleName(*this, std::string(l10n->notificationsTitle()));
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* icon = Gtk::make_managed<IconGlyph>(kBellIcon, 22);
  // The margins make the overlay slightly larger than the glyph, so the badge in the top end
  // corner sits partly beyond it.
  icon->set_margin_top(2);
  icon->set_margin_end(4);
  overlay->add(*icon);
  badge_ = Gtk::make_managed<Gtk::Label>();
  badge_->set_name("notification-bell-badge");
  badge_->get_style_context()->add_class("tarvex-notification-badge");
  badge_->set_halign(Gtk::ALIGN_END);
  badge_->set_valign(Gtk::ALIGN_START);
  // Keeps a show_all on a parent from revealing the badge; its visibility is left to the stream
  // listener below.
  badge_->set_no_show_all(true);
  overlay->add_overlay(*badge_);
  // The badge's window would lie over the button's and take its clicks.
  overlay->set_overlay_pass_through(*badge_, true);
  add(*overlay);
  watch_ = container_.read(notificationCenterProvider.notifier())
               ->stream()
               .listen(whileAlive(*this, [this](const std::vector<NotificationItem>& items) {
                 // Counted afresh from the full list at each change, so there is no running total
                 // to keep in step.
                 const auto unread = static_cast<std::size_t>(
                     std::count_if(items.begin(), items.end(), [](const NotificationItem& i) { return !i.read; }));
                 // No text means nothing to show: the label is emptied and hidden together.
                 const std::optional<std::string> text = notificationBadgeText(unread);
                 badge_->set_text(text.value_or(""));
                 badge_->set_visible(text.has_value());
               }));
  signal_clicked().connect([this] { showNotificationsPopup(*this, container_); });
}

// Stops the stream listener from touching badge_ once destruction has begun.
NotificationIconButton::~NotificationIconButton() { WidgetLiveness(*this).end(); }

// The context serves twice: the dialog opens over it, and the card keeps it as the origin for the
// update dialog. It and the container are held by reference, so both must outlive the popup.
void showNotificationsPopup(Gtk::Widget& context, ProviderContainer& container) {
  auto shown = showTarvexDialog<bool>(
      context,
      [&container, &context](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        // The close callback owns a copy of the dialog handle, since the reference passed to this
        // builder need not last.
        return Gtk::make_managed<NotificationsPopupCard>(container, &context, [dialog] { dialog.close(); });
      },
      true, DialogLayerLook{.place = &notificationsPopupRectangle, .lightBarrier = true});
  (void)shown;
}

}  // namespace tarvex
