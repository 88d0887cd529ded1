// SPDX-License-Identifier: MIT
#pragma once
// The process's snackbar stack on a ManualClock for one test, emptied at the
// end so that no snackbar of one test is seen by the next; and a wait until
// the cards shown are laid out at their widths (layout follows the frame
// clock, which a plain pump() may not reach).
#include <memory>
#include <string>

#include "features/common/snackbar/snackbar_card.h"
#include "features/common/snackbar/snackbar_stack_view.h"
#include "features/support/widget_harness.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "support/manual_clock.h"

namespace tarvex::widgettest {

class SnackbarTestClock {
 public:
  SnackbarTestClock() { SnackbarStack::shared().setClock(clock); }
  ~SnackbarTestClock() {
    const SnackbarItems left = SnackbarStack::shared().items();
    for (const auto& item : left) SnackbarStack::shared().removeById(item->id);
    SnackbarStack::shared().setClock(systemClock());
  }
  SnackbarTestClock(const SnackbarTestClock&) = delete;
  SnackbarTestClock& operator=(const SnackbarTestClock&) = delete;

  /// Lets the snackbars shown so far finish sliding in: each is drawn whole
  /// in its place, and none has reached the end of its time.
  void finishEntries() {
    clock->advance(SnackbarCard::kEntryDuration);
    pump();
  }

  std::shared_ptr<tarvex::testing::ManualClock> clock = std::make_shared<tarvex::testing::ManualClock>();
};

/// Whether a snackbar shown now has `text` in its message.
inline bool snackbarSays(const std::string& text) {
  for (const auto& item : SnackbarStack::shared().items())
    if (item->snackbar.message.find(text) != std::string::npos) return true;
  return false;
}

inline void settleSnackbarLayout() {
  SnackbarStackView* view = SnackbarStackView::sharedIfShown();
  if (view == nullptr) return;
  runUntil([view] {
    for (SnackbarCard* card : view->cards())
      if (card->get_allocated_width() != card->width()) return false;
    return true;
  });
  pump();
}

}  // namespace tarvex::widgettest
