// SPDX-License-Identifier: MIT
#pragma once
// What the shell's bars and drawer hand to other screens: the turn dialogs
// and the update dialog belong to their own features, which set these.

#include <functional>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "data/tables/working_turns.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

/// Makes the page of a module or hub route by its route name.
using RoutePageFactory = std::function<std::unique_ptr<Gtk::Widget>(const std::string& routeName)>;

struct ShellHooks {
  /// The open-turn dialog (no open turn when tapped).
  std::function<void()> openTurn{};
  /// The close-turn dialog for the open turn the tapped control acted on.
  std::function<void(const WorkingTurn& turn)> closeTurn{};
  /// Drives the clocks of the bars and the drawer.
  std::shared_ptr<Clock> clock = systemClock();
};

}  // namespace tarvex
