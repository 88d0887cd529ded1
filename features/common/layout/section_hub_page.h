// SPDX-License-Identifier: MIT
#pragma once
// A section of the shell made of tabs under one side navigation (management,
// settings): each tab is the page of its own route, made on its first visit
// and kept afterwards.
#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/subscription.h"
#include "features/root/shell_hooks.h"
#include "presentation/layout/section_tab.h"

namespace Gtk {
class Stack;
}

namespace tarvex {

class ProviderContainer;
class SimpleTabsRouter;
class SubNavigationShell;

struct SectionHubOptions {
  /// The widget names: "<name>" for the page, "<name>s" for the pages' stack
  /// and "<name>-<RouteName>" for each tab's holder.
  std::string name;
  std::string title;
  const char* icon = nullptr;
  std::vector<SectionTab> tabs;
};

class SectionHubPage : public Gtk::Box {
 public:
  SectionHubPage(ProviderContainer& container, SectionHubOptions options, RoutePageFactory pageFactory,
                 ShellHooks hooks);
  ~SectionHubPage() override;

  int activeIndex() const;
  void showTab(int index);
  /// Shows the tab of that route; false when no tab has it.
  bool showRoute(const std::string& routeName);

 private:
  SectionHubOptions options_;
  RoutePageFactory pageFactory_;
  std::shared_ptr<SimpleTabsRouter> router_;
  Gtk::Stack* pages_ = nullptr;
  std::map<std::string, std::unique_ptr<Gtk::Widget>> madePages_;
  std::unique_ptr<SubNavigationShell> shell_;
  Subscription changes_;
};

}  // namespace tarvex
