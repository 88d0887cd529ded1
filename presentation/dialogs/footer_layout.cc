// SPDX-License-Identifier: MIT
#include "presentation/dialogs/footer_layout.h"

#include "presentation/layout/breakpoints.h"

namespace tarvex {
namespace {

// Decides the order of a dialog footer's buttons and whether a button shrinks to its icon. The
// order is built by one filtering pass over the given actions for each group; a pass appends
// copies to the result, so the given order survives inside the group.
void appendKind(std::vector<TarvexDialogAction>& into, const std::vector<TarvexDialogAction>& actions,
                TarvexDialogActionKind kind, bool matching) {
  for (const auto& action : actions) {
    if ((action.kind == kind) == matching)
      into.push_back(action);
  }
}

}  // namespace

std::vector<TarvexDialogAction> orderFooterActions(const std::vector<TarvexDialogAction>& actions,
                                                   bool isDestructive) {
  std::vector<TarvexDialogAction> ordered;
  ordered.reserve(actions.size());
  if (isDestructive) {
    // With matching false, primary and secondary actions are taken in a single pass and stay mixed
    // as given: destructive A, primary B, secondary C becomes B, C, A.
    appendKind(ordered, actions, TarvexDialogActionKind::destructive, false);
    appendKind(ordered, actions, TarvexDialogActionKind::destructive, true);
  } else {
    appendKind(ordered, actions, TarvexDialogActionKind::destructive, true);
    appendKind(ordered, actions, TarvexDialogActionKind::secondary, true);
    appendKind(ordered, actions, TarvexDialogActionKind::primary, true);
  }
  return ordered;
}

bool footerActionIconOnly(const TarvexDialogAction& action, std::size_t actionCount, int windowWidth) {
  return actionCount > 1 && Breakpoints::isNarrow(windowWidth) && action.icon.has_value();
}

}  // namespace tarvex
