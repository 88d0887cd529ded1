// SPDX-License-Identifier: MIT
#include "presentation/root/root_tabs_state.h"

namespace tarvex {

// Keeps the root view's tab state in step with the user and the turn. update rebuilds tabs and
// enabled together, so the two share their indexes, and then chooses the selection; select moves
// it on a tap. Each of them prepares a complete next state and hands it to setState once, so no
// half-updated state is stored.
int RootTabsNotifier::indexOf(const std::vector<RootTab>& tabs, std::optional<TarvexModules> module) const {
  if (!module) return -1;
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].module == *module) return static_cast<int>(i);
  return -1;
}

void RootTabsNotifier::update(const std::optional<UserViewModel>& user, bool turnOpen) {
  const RootTabsState& before = state();
  RootTabsState next;
  next.user = user;
  next.turnOpen = turnOpen;
  if (!user) {
    setState(std::move(next));
    return;
  }
  next.tabs = visibleRootTabs(user->modules);
  for (const RootTab& tab : next.tabs) next.enabled.push_back(tabPermitted(tab.module, user->modules, user->role, turnOpen));

  // Users are compared by id alone, so a change of role or modules counts as the same user and can
  // keep the open tab.
  const bool sameUser = before.user && before.user->id == user->id;
  // True only on the step from open to closed; later updates with the turn still closed do not
  // move the user again.
  const bool turnClosed = sameUser && before.turnOpen && !turnOpen;
  const auto first = firstPermittedTab(user->modules, user->role, turnOpen);
  if (sameUser && !turnClosed) {
    const RootTab* open = before.selectedTab();
    // The open tab is found again by module because its index can shift: with dashboard, pos,
    // reports and reports open at 2, losing pos moves it to 1.
    const int kept = indexOf(next.tabs, open ? std::optional(open->module) : std::nullopt);
    if (kept >= 0) {
      next.selected = kept;
      next.reason = before.reason;
      setState(std::move(next));
      return;
    }
  }
  next.selected = indexOf(next.tabs, first);
  // With no permitted tab the first granted one stays open, its guard
  // refusing: the root view shows that refusal in place of its page.
  if (next.selected < 0 && !next.tabs.empty()) next.selected = 0;
  next.reason = next.tabs.empty() ? RootTabReason::none
                : turnClosed     ? RootTabReason::turnClosed
                                 : RootTabReason::firstPermitted;
  setState(std::move(next));
}

RootTabsNotifier::Selection RootTabsNotifier::select(int index) {
  const RootTabsState& now = state();
  if (index < 0 || index >= static_cast<int>(now.tabs.size()) || !now.user) return Selection::refusedUnauthorized;
  if (!now.enabled[static_cast<std::size_t>(index)])
    return now.turnOpen ? Selection::refusedUnauthorized : Selection::refusedNoOpenTurn;
  // Tapping the open tab succeeds without a new state, so the recorded reason stays as it was.
  if (index == now.selected) return Selection::selected;
  RootTabsState next = now;
  next.selected = index;
  next.reason = RootTabReason::chosen;
  setState(std::move(next));
  return Selection::selected;
}

}  // namespace tarvex
