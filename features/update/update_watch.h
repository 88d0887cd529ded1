// SPDX-License-Identifier: MIT
#pragma once
// The update's state as the update widgets follow it: drawn after the current
// event (a button's own press may change the state), the latest one only.
#include <functional>

#include "core/streams/subscription.h"
#include "presentation/update/update_notifier.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// `render` gets each state on the next idle while `owner` lives; states
/// that come before it runs replace each other.
Subscription watchUpdateAtIdle(Gtk::Widget& owner, ProviderContainer& container,
                               std::function<void(const UpdateState&)> render);

}  // namespace tarvex
