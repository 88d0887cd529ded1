// SPDX-License-Identifier: MIT
#include "features/common/layout/section_hub_page.h"

#include <gtkmm/stack.h>

#include "features/common/layout/sub_navigation_shell.h"
#include "presentation/layout/tabs_router.h"

namespace tarvex {

// Shows one tab of a section at a time, with a navigation shell around a stack of pages. The
// router holds the open index; a change in it, a call to showTab and a call to showRoute all end
// in showTab, which makes the page on its first visit and then brings it to the front. The first
// tab is opened by hand, because the router already starts at 0 and reports no change.
SectionHubPage::SectionHubPage(ProviderContainer& container, SectionHubOptions options, RoutePageFactory pageFactory,
                               ShellHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      options_(std::move(options)),
      pageFactory_(std::move(pageFactory)),
      router_(std::make_shared<SimpleTabsRouter>(0)) {
  set_name(options_.name);
  pages_ = Gtk::make_managed<Gtk::Stack>();
  pages_->set_name(options_.name + "s");
  pages_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  pages_->set_transition_duration(300);
  std::vector<SubNavigationDestination> destinations;
  for (const SectionTab& tab : options_.tabs) destinations.push_back(tab.destination);
  shell_ = std::make_unique<SubNavigationShell>(container, router_, *pages_,
                                                SubNavigationShell::Options{.destinations = std::move(destinations),
                                                                            .sectionTitle = options_.title,
                                                                            .sectionIcon = options_.icon,
                                                                            .clock = hooks.clock});
  pack_start(*shell_, Gtk::PACK_EXPAND_WIDGET);
  changes_ = router_->activeIndexChanges().listen([this](int index) { showTab(index); });
  showTab(0);
  show_all_children();
}

// Defined here, where SubNavigationShell is a complete type, as the unique_ptr needs to delete it.
// Members go in reverse order, so the subscription ends before the shell and the pages.
SectionHubPage::~SectionHubPage() = default;

int SectionHubPage::activeIndex() const { return router_->activeIndex(); }

bool SectionHubPage::showRoute(const std::string& routeName) {
  for (std::size_t i = 0; i < options_.tabs.size(); ++i) {
    // The first tab with the route wins.
    if (options_.tabs[i].routeName != routeName) continue;
    showTab(static_cast<int>(i));
    return true;
  }
  return false;
}

void SectionHubPage::showTab(int index) {
  // An index outside the tabs is ignored, so a hub without tabs stays empty.
  if (index < 0 || index >= static_cast<int>(options_.tabs.size())) return;
  // A real change comes back here through the listener; that second pass finds the index already
  // set, which ends the loop.
  router_->setActiveIndex(index);  // no event when it is already the open one
  const std::string& route = options_.tabs[static_cast<std::size_t>(index)].routeName;
  if (!madePages_.contains(route)) {
    std::unique_ptr<Gtk::Widget> page = pageFactory_ ? pageFactory_(route) : nullptr;
    // An empty box stands in when the factory is unset or gives nothing, so the stack still has a
    // child for the route.
    if (!page) page = std::make_unique<Gtk::Box>();
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    holder->set_name(options_.name + "-" + route);
    holder->pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    // Shown before it is selected, since a stack does not switch to a hidden child.
    holder->show_all();
    pages_->add(*holder, route);
    // The map owns the page, while the stack owns the managed holder around it.
    madePages_.emplace(route, std::move(page));
  }
  pages_->set_visible_child(route);
}

}  // namespace tarvex
