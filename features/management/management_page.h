// SPDX-License-Identifier: MIT
#pragma once
// The management section: twelve administration lists under one side
// navigation, users first. Each list is the page of its own route.

#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <string>

#include "core/streams/subscription.h"
#include "features/root/shell_hooks.h"

namespace Gtk {
class Stack;
}

namespace tarvex {

class ProviderContainer;
class SimpleTabsRouter;
class SubNavigationShell;

/// Widget names: the SubNavigationShell's, and each tab's page in a holder
/// "management-page-<RouteName>" inside "management-pages".
class ManagementPage : public Gtk::Box {
 public:
  ManagementPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
  ~ManagementPage() override;

  int activeIndex() const;
  void showTab(int index);

 private:
  RoutePageFactory pageFactory_;
  std::shared_ptr<SimpleTabsRouter> router_;
  Gtk::Stack* pages_ = nullptr;
  std::map<std::string, std::unique_ptr<Gtk::Widget>> madePages_;
  std::unique_ptr<SubNavigationShell> shell_;
  Subscription changes_;
};

}  // namespace tarvex
