// SPDX-License-Identifier: MIT
#include "features/root/shell_bar_parts.h"

#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "features/common/images/user_avatar.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/root/logout_confirm.h"
#include "features/shell/navigation/app_navigator.h"
#include "presentation/root/clock_text.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/root/shift_control.h"

namespace tarvex {
namespace {

// Builds the live parts of the shell's bar: a clock, the working turn's pill with its button, and
// the user menu. The clock redraws itself from a scheduled callback, while the turn control and
// the menu button follow providers and also draw the current value once while being constructed. A
// press on the turn button reads the turn again and hands the work to the shell's hooks. The menu
// is a layer on the root overlay, outside its button's own widget tree, and a choice closes it
// before a route or the logout dialog opens.
const ComponentCss shellBarPartsCss("shell-bar-parts", R"(
box.tarvex-clock { background-color: @surface_container_low; border-radius: 8px; padding: 4px 10px; }
box.tarvex-clock label.tarvex-clock-time { font-family: "Poppins"; font-size: 15px; font-weight: 600;
  font-feature-settings: "tnum"; color: @on_surface; }
box.tarvex-clock label.tarvex-clock-date { font-family: "Poppins"; font-size: 10px; font-weight: 500;
  color: @on_surface_variant; }
box.tarvex-clock-large label.tarvex-clock-time { font-family: "Poppins"; font-size: 24px; font-weight: 700;
  font-feature-settings: "tnum"; }
box.tarvex-clock-large label.tarvex-clock-date { font-family: "Poppins"; font-size: 13px; font-weight: 500; }
box.tarvex-shift-pill { border-radius: 16px; padding: 3px 10px; border: 1px solid @outline_variant;
  background-color: @surface_container_highest; color: @on_surface_variant; }
box.tarvex-shift-pill label { font-family: "Poppins"; font-size: 11px; font-weight: 500; }
box.tarvex-shift-pill box.tarvex-shift-dot { min-width: 6px; min-height: 6px; border-radius: 3px;
  background-color: @outline; }
box.tarvex-shift-pill.open { color: @tertiary; background-color: alpha(@tertiary, 0.15);
  border-color: alpha(@tertiary, 0.3); }
box.tarvex-shift-pill.open box.tarvex-shift-dot { background-color: @tertiary; }
button.tarvex-bar-icon-button { color: @primary; padding: 4px; min-width: 28px; min-height: 28px;
  border: none; box-shadow: none; background-image: none; background-color: transparent; }
button.tarvex-bar-icon-button:hover { background-color: alpha(@on_surface, 0.08); }
button.tarvex-user-menu-button { padding: 2px 4px; border: none; box-shadow: none; background-image: none;
  background-color: transparent; color: @on_surface_variant; }
box.tarvex-user-menu { background-color: @surface_container; border-radius: 8px; padding: 6px 0;
  box-shadow: 0 2px 8px @shadow_soft; }
box.tarvex-user-menu button { min-height: 48px; padding: 0 16px; border: none; border-radius: 0;
  box-shadow: none; background-image: none; background-color: transparent; color: @on_surface; }
box.tarvex-user-menu button:hover { background-color: alpha(@on_surface, 0.08); }
box.tarvex-user-menu button label { font-family: "Poppins"; font-size: 14px; }
box.tarvex-user-menu button.destructive { color: @error; }
)");

// The label is managed, so the container it is packed into owns it. The class ties it to the style
// sheet above, the name identifies the widget.
Gtk::Label* styledLabel(const char* cssClass, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->get_style_context()->add_class(cssClass);
  label->set_name(name);
  label->set_xalign(0);
  return label;
}

}  // namespace

// ---- the clock -------------------------------------------------------------

ClockFace::ClockFace(std::shared_ptr<Clock> clock, bool large)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), clock_(std::move(clock)) {
  set_name("clock");
  get_style_context()->add_class(large ? "tarvex-clock-large" : "tarvex-clock");
  set_valign(Gtk::ALIGN_CENTER);
  time_ = styledLabel("tarvex-clock-time", "clock-time");
  date_ = styledLabel("tarvex-clock-date", "clock-date");
  pack_start(*time_, Gtk::PACK_SHRINK);
  pack_start(*date_, Gtk::PACK_SHRINK);
  // Fills both labels at once; they would otherwise stay empty until the first tick.
  refresh();
  // The callback uses this widget, so it must not run after the widget is gone; ticks_ holds what
  // schedule returned.
  ticks_ = clock_->schedule(std::chrono::seconds(1), [this] { refresh(); }, true);
}

// The locale is read on every call rather than kept from construction, so a change of language
// reaches the clock at its next refresh.
void ClockFace::refresh() {
  const ClockText text = clockText(clock_->now(), currentL10n()->localeName());
  time_->set_text(text.time);
  date_->set_text(text.date);
}

// ---- the turn pill and control ---------------------------------------------

ShiftIndicator::ShiftIndicator() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4) {
  set_name("shift-pill");
  get_style_context()->add_class("tarvex-shift-pill");
  set_valign(Gtk::ALIGN_CENTER);
  auto* dot = Gtk::make_managed<Gtk::Box>();
  dot->get_style_context()->add_class("tarvex-shift-dot");
  dot->set_valign(Gtk::ALIGN_CENTER);
  text_ = Gtk::make_managed<Gtk::Label>();
  text_->set_name("shift-pill-text");
  pack_start(*dot, Gtk::PACK_SHRINK);
  pack_start(*text_, Gtk::PACK_SHRINK);
  // Gives the pill its closed text and look, since the label has no text until setOpen has run
  // once.
  setOpen(false);
}

// shiftPillState expects an optional turn, so a default WorkingTurn merely stands for "there is
// one"; only the label of the result is used here. Adding a class that is present, or removing one
// that is absent, changes nothing, so the same state can be set repeatedly.
void ShiftIndicator::setOpen(bool open) {
  const ShiftPillState state = shiftPillState(open ? std::optional(WorkingTurn{}) : std::nullopt);
  text_->set_text(state.label);
  if (open)
    get_style_context()->add_class("open");
  else
    get_style_context()->remove_class("open");
}

namespace {

// The hooks are taken by value because a coroutine keeps its parameters in its own frame: they
// must still exist after the await, when the caller may have returned. The container is only
// pointed to and has to outlive the task.
Task<void> decideShiftAction(ProviderContainer* container, ShellHooks hooks) {
  auto read = firstResult(*container, openWorkingTurnStreamProvider);
  const std::optional<WorkingTurn> turn = co_await std::move(read);
  // Dereferencing the turn relies on shiftAction answering closeTurn only when there is one. With
  // that answer and an empty closeTurn hook nothing happens; the task does not fall through to
  // openTurn.
  if (shiftAction(turn) == ShiftAction::closeTurn) {
    if (hooks.closeTurn) hooks.closeTurn(*turn);
  } else if (hooks.openTurn) {
    hooks.openTurn();
  }
}

}  // namespace

// The task goes into the caller's scope and gets its own copy of the hooks, so that reference need
// only last for this call.
void runShiftAction(ProviderContainer& container, AsyncScope& scope, const ShellHooks& hooks) {
  scope.spawn(decideShiftAction(&container, hooks));
}

ShiftControl::ShiftControl(ProviderContainer& container, ShellHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6), container_(container), hooks_(std::move(hooks)) {
  set_name("shift-control");
  set_valign(Gtk::ALIGN_CENTER);
  spinner_ = Gtk::make_managed<Gtk::Spinner>();
  spinner_->set_size_request(20, 20);
  pill_ = Gtk::make_managed<ShiftIndicator>();
  button_ = Gtk::make_managed<Gtk::Button>();
  button_->set_name("shift-button");
  button_->get_style_context()->add_class("tarvex-bar-icon-button");
  buttonIcon_ = Gtk::make_managed<Gtk::Image>();
  buttonIcon_->set_pixel_size(20);
  button_->add(*buttonIcon_);
  button_->signal_clicked().connect([this] { runShiftAction(container_, scope_, hooks_); });
  pack_start(*spinner_, Gtk::PACK_SHRINK);
  pack_start(*pill_, Gtk::PACK_SHRINK);
  pack_start(*button_, Gtk::PACK_SHRINK);
  // Has to come before the first show(): it makes the spinner, the pill and the button all
  // visible, and would undo the hiding done there.
  show_all_children();
  // Errors are wrapped into an AsyncValue, so show() is the one place that decides what is
  // visible.
  turn_ = container_.listen(
      openWorkingTurnStreamProvider, [this](const AsyncValue<std::optional<WorkingTurn>>& turn) { show(turn); },
      [this](std::exception_ptr error) { show(AsyncValue<std::optional<WorkingTurn>>::error(error)); }, true);
  show(container_.read(openWorkingTurnStreamProvider));
}

ShiftControl::~ShiftControl() = default;

// Loading and having a value are tested separately. A turn that is neither loading nor has a
// value, as a failed read can be, leaves all three widgets hidden, and the early return keeps
// value() from being called without one.
void ShiftControl::show(const AsyncValue<std::optional<WorkingTurn>>& turn) {
  spinner_->set_visible(turn.isLoading());
  // The animation is switched along with the visibility, so a hidden spinner does not keep
  // running.
  spinner_->property_active() = turn.isLoading();
  pill_->set_visible(turn.hasValue());
  button_->set_visible(turn.hasValue());
  if (!turn.hasValue()) return;
  const ShiftPillState state = shiftPillState(turn.value());
  pill_->setOpen(state.open);
  button_->set_tooltip_text(state.tooltip);
  // The button shows only an icon, so assistive technology needs the tooltip's text as its name.
  setAccessibleName(*button_, state.tooltip);
  buttonIcon_->set_from_icon_name(state.buttonIcon, Gtk::ICON_SIZE_BUTTON);
  // A pixel size takes precedence over the named icon size in GTK, so the icon is drawn at 20
  // whatever ICON_SIZE_BUTTON means in the theme.
  buttonIcon_->set_pixel_size(20);
}

// ---- the user's own entries ------------------------------------------------

void openUserProfile(Gtk::Widget& from) {
  if (auto* navigator = AppNavigator::of(from)) navigator->push("UserProfileRoute");
}

// Which route opens depends on the user's modules. An empty list, which is also what choose()
// passes when no user is left, leads to the pushed UserManualRoute.
void openUserManual(Gtk::Widget& from, const std::vector<TarvexModules>& modules) {
  auto* navigator = AppNavigator::of(from);
  if (!navigator) return;
  if (std::find(modules.begin(), modules.end(), TarvexModules::settings) != modules.end())
    navigator->navigateTo("UserManualSettingsRoute");
  else
    navigator->push("UserManualRoute");
}

// Splits on the settings module just as openUserManual does, so a change to that condition
// concerns both.
void openSupport(Gtk::Widget& from, const std::vector<TarvexModules>& modules) {
  auto* navigator = AppNavigator::of(from);
  if (!navigator) return;
  if (std::find(modules.begin(), modules.end(), TarvexModules::settings) != modules.end())
    navigator->navigateTo("ContactRoute");
  else
    navigator->push("SupportRoute");
}

// ---- the user menu ---------------------------------------------------------

UserMenuButton::UserMenuButton(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), container_(container) {
  set_valign(Gtk::ALIGN_CENTER);
  button_ = Gtk::make_managed<Gtk::Button>();
  button_->set_name("user-menu-button");
  button_->get_style_context()->add_class("tarvex-user-menu-button");
  auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  avatarSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  avatarSlot_->set_name("user-menu-avatar");
  auto* arrow = Gtk::make_managed<Gtk::Image>();
  arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  arrow->set_pixel_size(18);
  face->pack_start(*avatarSlot_, Gtk::PACK_SHRINK);
  face->pack_start(*arrow, Gtk::PACK_SHRINK);
  button_->add(*face);
  button_->signal_clicked().connect([this] { isOpen() ? closeMenu() : openMenu(); });
  pack_start(*button_, Gtk::PACK_SHRINK);
  show_all_children();
  // Serves the listener and the first draw alike. Without a user the button is hidden and an open
  // menu closed, because its entries belong to the user who has gone; the return also guards the
  // dereferences below.
  auto showUser = [this](const std::optional<UserViewModel>& user) {
    button_->set_visible(user.has_value());
    if (!user) {
      closeMenu();
      return;
    }
    button_->set_tooltip_text(user->name);
    // The avatar is made anew on every notification; without clearing the slot, a second
    // notification would leave two side by side.
    clearChildren(*avatarSlot_);
    UserAvatar* avatar = UserAvatar::small(container_, *user);
    avatarSlot_->pack_start(*avatar, Gtk::PACK_SHRINK);
    // show_all_children has already run by now, and a new GTK 3 widget starts hidden.
    avatar->show();
  };
  // The lambda is passed as an lvalue, so it is still usable for the direct call that follows.
  user_ = container_.listen(authProvider, showUser, {}, true);
  showUser(container_.read(authProvider));
}

// The menu's layer hangs on the root overlay, not on this widget, so it would otherwise stay
// behind with handlers that point to a destroyed button.
UserMenuButton::~UserMenuButton() { closeMenu(); }

void UserMenuButton::openMenu() {
  auto* overlay = RootOverlay::of(*this);
  const auto user = container_.read(authProvider);
  // layer_ doubles as the open flag: a non-null value stops a second menu from being stacked on
  // the first.
  if (!overlay || !user || layer_) return;
  auto l10n = currentL10n();
  auto* barrier = Gtk::make_managed<Gtk::EventBox>();
  barrier->set_name("user-menu-layer");
  // Without a visible window the box paints nothing, so the page stays in view, yet it still
  // receives the clicks that dismiss the menu.
  barrier->set_visible_window(false);
  barrier->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  barrier->signal_button_release_event().connect([this](GdkEventButton*) {
    closeMenu();
    return true;
  });
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  card->set_name("user-menu");
  card->get_style_context()->add_class("tarvex-user-menu");
  // Aligned to the end and the top, so that the two margins below count from the overlay's right
  // and upper edges.
  card->set_halign(Gtk::ALIGN_END);
  card->set_valign(Gtk::ALIGN_START);
  // Under the button, 40 below its top.
  const Gdk::Rectangle at = get_allocation();
  int x = 0, y = 0;
  translate_coordinates(*overlay, 0, 0, x, y);
  card->set_margin_top(std::max(0, y + 40));
  // Lines up the right edges of card and button. With the button at x 700, 60 wide, in an overlay
  // of 800, the margin is 800 - 760 = 40. The lower bound of 0 is there because a GTK margin
  // cannot be negative.
  card->set_margin_end(std::max(0, overlay->get_allocated_width() - (x + at.get_width())));
  card->set_size_request(220, -1);
  // Entries appear in the order of the calls. The click handler keeps only the pointer in value,
  // which must therefore outlive the menu; the string literals passed below do.
  auto item = [&](const char* name, const std::string& text, const char* icon, const char* value, bool destructive) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    image->set_pixel_size(20);
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    row->pack_start(*image, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    if (destructive) button->get_style_context()->add_class("destructive");
    button->signal_clicked().connect([this, value] { choose(value); });
    card->pack_start(*button, Gtk::PACK_SHRINK);
  };
  item("user-menu-profile", user->name, "avatar-default-symbolic", "profile", false);
  item("user-menu-manual", std::string(l10n->sManualDeUsuario()), "help-browser-symbolic", "manual", false);
  item("user-menu-support", std::string(l10n->sSoporte()), "help-about-symbolic", "support", false);
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_top(8);
  divider->set_margin_bottom(8);
  card->pack_start(*divider, Gtk::PACK_SHRINK);
  item("user-menu-logout", std::string(l10n->sCerrarSesion()), "system-log-out-symbolic", "logout", true);
  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  // As the overlay's main child the barrier fills the layer and lies beneath the card.
  stack->add(*barrier);
  stack->add_overlay(*card);
  stack->set_name("user-menu-overlay");
  stack->show_all();
  layer_ = stack;
  overlay->pushLayer(*stack);
}

// Does nothing when no menu is open, which the destructor and showUser count on. layer_ is cleared
// before the layer is removed, so a nested call returns at once instead of removing it twice.
void UserMenuButton::closeMenu() {
  if (!layer_) return;
  Gtk::Widget* layer = layer_;
  layer_ = nullptr;
  // Freed after the current event, which may be one of the menu's own.
  if (auto* overlay = dynamic_cast<RootOverlay*>(layer->get_parent())) overlay->removeLayer(*layer);
  freeAfterCurrentEvent(*layer);
}

// Runs inside the click of one of the menu's own buttons, which is why closeMenu puts off freeing
// the layer.
void UserMenuButton::choose(const char* value) {
  // Copied into a string so that the comparisons below go by content and not by pointer.
  const std::string chosen = value;
  const auto user = container_.read(authProvider);
  // The menu goes first, so its layer does not cover the page or dialog that follows.
  closeMenu();
  if (chosen == "profile") {
    openUserProfile(*this);
  } else if (chosen == "manual") {
    openUserManual(*this, user ? user->modules : std::vector<TarvexModules>{});
  } else if (chosen == "support") {
    openSupport(*this, user ? user->modules : std::vector<TarvexModules>{});
  } else if (chosen == "logout") {
    // The dialog's task is spawned in this button's scope_, as the click handler cannot wait for
    // the answer.
    scope_.spawn(showLogoutConfirmDialog(*this, container_));
  }
}

}  // namespace tarvex
