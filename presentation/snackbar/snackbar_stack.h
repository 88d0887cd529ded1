// SPDX-License-Identifier: MIT
#pragma once
// The stack of snackbars on screen, without widgets: items oldest first, each
// leaving after its own duration (a duration of zero or less stays until it
// is closed), closing for 160 ms before it is taken out. Every change
// publishes a new list; the view lays out what it is handed.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/latest_value.h"
#include "core/streams/subscription.h"
#include "presentation/snackbar/snackbar_types.h"

namespace tarvex {

class Clock;

/// One snackbar, as showTarvexSnackbar builds it.
struct TarvexSnackbar {
  std::string message;
  SnackbarVariant variant = SnackbarVariant::info;
  /// Run after the user closed it with its dismiss control.
  std::function<void()> onDismiss;
  std::chrono::milliseconds duration = std::chrono::seconds(4);
  std::vector<TarvexSnackbarAction> actions;
};

/// One snackbar in the stack. `closing` turns true once, when its exit starts.
struct SnackbarStackItem {
  std::string id;
  TarvexSnackbar snackbar;
  LatestValue<bool> closing{false};
};

using SnackbarItems = std::vector<std::shared_ptr<const SnackbarStackItem>>;

class SnackbarStack {
 public:
  static constexpr std::chrono::milliseconds kExitDuration{160};

  explicit SnackbarStack(std::shared_ptr<Clock> clock);
  ~SnackbarStack();
  SnackbarStack(const SnackbarStack&) = delete;
  SnackbarStack& operator=(const SnackbarStack&) = delete;

  /// The process's one stack, on the system clock until told otherwise.
  static SnackbarStack& shared();

  /// Timers started later use `clock` (tests: a ManualClock).
  void setClock(std::shared_ptr<Clock> clock);
  /// What the stack's timers and its views' animations run on.
  const std::shared_ptr<Clock>& clock() const { return clock_; }

  /// Adds the snackbar below the others; its id.
  std::string show(TarvexSnackbar snackbar);
  /// Starts the exit of an item: its timer stops, closing turns true, and
  /// 160 ms later it is removed. An unknown id or one already closing is
  /// left alone.
  void beginRemove(const std::string& id);
  /// Takes the item out at once; an unknown id is left alone.
  void removeById(const std::string& id);

  const SnackbarItems& items() const { return items_.value(); }
  /// The current list, then every new one.
  Stream<SnackbarItems> watch() const { return items_.stream(); }

 private:
  std::shared_ptr<Clock> clock_;
  LatestValue<SnackbarItems> items_{SnackbarItems{}};
  std::map<std::string, Subscription> timers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarvex
