// SPDX-License-Identifier: MIT
#pragma once
// Which of the root view's tabs is open, and why.

#include <optional>
#include <vector>

#include "core/providers/notifier.h"
#include "data/models/user_view_model.h"
#include "presentation/root/root_tabs.h"

namespace tarvex {

enum class RootTabReason {
  none,            // no tab
  firstPermitted,  // a new user: the first tab whose guard passes
  chosen,          // the user picked it
  kept,            // the tabs changed and the open one is still among them
  turnClosed,      // the turn closed: back to the first tab whose guard passes
};

struct RootTabsState {
  std::optional<UserViewModel> user;
  std::vector<RootTab> tabs;
  std::vector<bool> enabled;  // per tab: its guard passes now (the point of sale needs an open turn)
  int selected = -1;          // into tabs; -1 when there is none
  RootTabReason reason = RootTabReason::none;
  bool turnOpen = false;
  bool operator==(const RootTabsState&) const = default;

  const RootTab* selectedTab() const {
    return selected >= 0 && selected < static_cast<int>(tabs.size()) ? &tabs[static_cast<std::size_t>(selected)]
                                                                     : nullptr;
  }
};

class RootTabsNotifier : public Notifier<RootTabsState> {
 public:
  RootTabsNotifier() : Notifier(RootTabsState{}) {}

  /// The signed-in user or the open turn changed. A different user starts on
  /// the first permitted tab; the same user keeps the open tab while it is
  /// still visible, except that a turn that closes sends them back to the
  /// first permitted tab.
  void update(const std::optional<UserViewModel>& user, bool turnOpen);

  enum class Selection { selected, refusedNoOpenTurn, refusedUnauthorized };
  /// A tap on a tab: a tab whose guard refuses leaves the open tab as it is.
  Selection select(int index);

 private:
  int indexOf(const std::vector<RootTab>& tabs, std::optional<TarvexModules> module) const;
};

}  // namespace tarvex
