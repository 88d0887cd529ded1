// SPDX-License-Identifier: MIT
#pragma once
// The pieces the app bars and the drawer share: the clock, the working-turn
// control and the user's own entries.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/working_turns.h"
#include "features/root/shell_hooks.h"

namespace Gtk {
class Image;
class Label;
class Spinner;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

/// The live clock: the time, and under it the abbreviated weekday, day and
/// month, refreshed every second by the clock given. `large` is the
/// drawer's form. Names: "clock-time", "clock-date".
class ClockFace : public Gtk::Box {
 public:
  ClockFace(std::shared_ptr<Clock> clock, bool large);
  void refresh();

 private:
  std::shared_ptr<Clock> clock_;
  Gtk::Label* time_ = nullptr;
  Gtk::Label* date_ = nullptr;
  Subscription ticks_;
};

/// The turn state pill: a dot and "Turno Activo" / "Turno Cerrado".
/// Name: "shift-pill" (with the class "open" while the turn is open).
class ShiftIndicator : public Gtk::Box {
 public:
  ShiftIndicator();
  void setOpen(bool open);

 private:
  Gtk::Label* text_ = nullptr;
};

/// Decides on the turn read at the moment of the tap (awaited if it is still
/// loading) and opens the open-turn or the close-turn dialog. Nothing runs
/// once `scope` is gone.
void runShiftAction(ProviderContainer& container, AsyncScope& scope, const ShellHooks& hooks);

/// The bars' working-turn control: the pill and, 6 apart, the padlock
/// button ("shift-button"); a spinner while the turn loads, nothing on error.
class ShiftControl : public Gtk::Box {
 public:
  ShiftControl(ProviderContainer& container, ShellHooks hooks);
  ~ShiftControl() override;

 private:
  void show(const AsyncValue<std::optional<WorkingTurn>>& turn);

  ProviderContainer& container_;
  ShellHooks hooks_;
  Gtk::Spinner* spinner_ = nullptr;
  ShiftIndicator* pill_ = nullptr;
  Gtk::Button* button_ = nullptr;
  Gtk::Image* buttonIcon_ = nullptr;
  Subscription turn_;
  AsyncScope scope_;
};

/// The user's own entries, shared by the user menu and the drawer.
void openUserProfile(Gtk::Widget& from);
/// The manual inside the settings section for a user granted settings, else
/// the manual as a page of its own.
void openUserManual(Gtk::Widget& from, const std::vector<TarvexModules>& modules);
/// The settings section's support tab for a user granted settings, else the
/// support page on its own (the tab's route is closed to everyone else).
void openSupport(Gtk::Widget& from, const std::vector<TarvexModules>& modules);

/// The bars' user menu: the user's avatar with a drop-down arrow
/// ("user-menu-button"); a click opens the menu card on the window's top
/// layer ("user-menu": "user-menu-profile", "user-menu-manual",
/// "user-menu-support", "user-menu-logout"). Empty while nobody is signed in.
class UserMenuButton : public Gtk::Box {
 public:
  UserMenuButton(ProviderContainer& container);
  ~UserMenuButton() override;

  bool isOpen() const { return layer_ != nullptr; }
  void openMenu();
  void closeMenu();

 private:
  void choose(const char* value);

  ProviderContainer& container_;
  Gtk::Button* button_ = nullptr;
  Gtk::Box* avatarSlot_ = nullptr;
  Gtk::Widget* layer_ = nullptr;
  Subscription user_;
  AsyncScope scope_;
};

}  // namespace tarvex
