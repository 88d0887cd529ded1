// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/working_turns.h"
#include "features/root/shell_hooks.h"

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;
class ShiftIndicator;

/// The narrow shell's side drawer ("menu-drawer"): a brand-gradient header
/// with the signed-in user and a large clock, the turn tile
/// ("drawer-shift"), the user's entries ("drawer-profile", "drawer-manual",
/// "drawer-support"), sign-out ("drawer-logout") and the version line
/// ("drawer-version"). Every entry but sign-out closes the drawer first;
/// sign-out asks over the open drawer.
class MobileMenuDrawer : public Gtk::Box {
 public:
  /// `anchor` outlives the drawer (the page frame): the entries act from it.
  MobileMenuDrawer(ProviderContainer& container, Gtk::Widget& anchor, ShellHooks hooks,
                   std::function<void()> closeDrawer);
  ~MobileMenuDrawer() override;

 private:
  void showUser();
  void showTurn(const AsyncValue<std::optional<WorkingTurn>>& turn);
  Gtk::Button* tile(const char* name, const char* icon, const char* iconClass, const std::string& title,
                    Gtk::Label** subtitle, Gtk::Widget* trailing);

  ProviderContainer& container_;
  Gtk::Widget& anchor_;
  ShellHooks hooks_;
  std::function<void()> closeDrawer_;
  Gtk::Label* userName_ = nullptr;
  Gtk::Box* userAvatar_ = nullptr;
  Gtk::Box* userLine_ = nullptr;
  Gtk::Button* shiftTile_ = nullptr;
  Gtk::Label* shiftTitle_ = nullptr;
  Gtk::Label* shiftHint_ = nullptr;
  Gtk::Box* shiftRow_ = nullptr;
  ShiftIndicator* shiftPill_ = nullptr;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
