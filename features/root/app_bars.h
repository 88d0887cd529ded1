// SPDX-License-Identifier: MIT
#pragma once
// The top bars of the signed-in screens.

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "features/root/shell_hooks.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

/// The module shell's bar, 56 high. Desktop form ("app-bar-desktop"): logo,
/// product name, the section title, then the clock, the turn control and
/// the user menu. Narrow form ("app-bar-narrow"): the menu button
/// ("app-bar-menu") that opens the drawer, and the section title; both end
/// with the notification bell. It starts narrow; the shell picks the form
/// (setDesktop) from its own width.
class ResponsiveAppBar : public Gtk::Box {
 public:
  ResponsiveAppBar(ProviderContainer& container, ShellHooks hooks, std::function<void()> openDrawer);

  void setSectionTitle(const std::string& title);
  void setDesktop(bool desktop);
  bool isDesktop() const { return desktop_; }

 private:
  Gtk::Box* desktopBar_ = nullptr;
  Gtk::Box* narrowBar_ = nullptr;
  Gtk::Label* desktopTitle_ = nullptr;
  Gtk::Label* narrowTitle_ = nullptr;
  bool desktop_ = false;
};

/// The bar of the screen without modules ("tarvex-app-bar"): the clock, the
/// turn control and the user menu, no title.
class TarvexAppBar : public Gtk::Box {
 public:
  TarvexAppBar(ProviderContainer& container, ShellHooks hooks);
};

}  // namespace tarvex
