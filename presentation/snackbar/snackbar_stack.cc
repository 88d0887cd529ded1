// SPDX-License-Identifier: MIT
#include "presentation/snackbar/snackbar_stack.h"

#include <algorithm>

#include "core/async/clock.h"
#include "core/utils/uuid.h"

namespace tarvex {
namespace {

// Keeps the list of snackbars and the timers that close them. show adds an item and, for a
// positive duration, schedules beginRemove, which marks the item as closing and schedules
// removeById for the end of the exit. timers_ holds at most one timer per id, first the one for
// the duration and then the one for the exit. Every change to the list is made on a copy that is
// then set as a whole.
SnackbarItems::const_iterator findItem(const SnackbarItems& items, const std::string& id) {
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->id == id; });
}

}  // namespace

SnackbarStack::SnackbarStack(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

SnackbarStack::~SnackbarStack() {
  *alive_ = false;
  timers_.clear();
}

SnackbarStack& SnackbarStack::shared() {
  static SnackbarStack* stack = new SnackbarStack(systemClock());  // lives for the whole process
  return *stack;
}

void SnackbarStack::setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

std::string SnackbarStack::show(TarvexSnackbar snackbar) {
  auto item = std::make_shared<SnackbarStackItem>();
  item->id = "snackbar-" + generateUuid();
  item->snackbar = std::move(snackbar);
  // Copied out because the item itself is moved into the list before the id is returned.
  const std::string id = item->id;
  if (item->snackbar.duration.count() > 0) {
    std::weak_ptr<bool> alive = alive_;
    timers_[id] = clock_->schedule(
        item->snackbar.duration,
        [this, alive, id] {
          // The weak pointer expires with the stack, so a late callback does not reach through a
          // dead `this`.
          if (alive.lock()) beginRemove(id);
        },
        false);
  }
  SnackbarItems next = items();
  next.push_back(std::move(item));
  items_.set(std::move(next));
  return id;
}

void SnackbarStack::beginRemove(const std::string& id) {
  const auto found = findItem(items(), id);
  if (found == items().end()) return;
  // Holds the item itself, as a listener of `closing` may change the list while the value is being
  // set.
  const auto item = *found;
  // A second call during the exit would otherwise start the 160 ms again.
  if (item->closing.value()) return;
  timers_.erase(id);
  item->closing.set(true);
  std::weak_ptr<bool> alive = alive_;
  timers_[id] = clock_->schedule(
      kExitDuration,
      [this, alive, id] {
        if (alive.lock()) removeById(id);
      },
      false);
}

void SnackbarStack::removeById(const std::string& id) {
  const auto found = findItem(items(), id);
  if (found == items().end()) return;
  SnackbarItems next = items();
  // `found` points into the current list, not the copy, so only its offset can be used here.
  next.erase(next.begin() + (found - items().begin()));
  // The timer may be the one running this call: keep it until the list is out.
  Subscription timer;
  if (auto entry = timers_.find(id); entry != timers_.end()) {
    timer = std::move(entry->second);
    timers_.erase(entry);
  }
  items_.set(std::move(next));
}

}  // namespace tarvex
