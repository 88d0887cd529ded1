// SPDX-License-Identifier: MIT
#include "features/update/update_watch.h"

#include <glibmm/main.h>

#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"

namespace tarvex {

// Collapses a burst of update states into one render per idle: states of 10%, 20% and 30% within
// one event draw only 30%, because each overwrites pending while a single idle call is queued.
Subscription watchUpdateAtIdle(Gtk::Widget& owner, ProviderContainer& container,
                               std::function<void(const UpdateState&)> render) {
  struct Queue {
    std::optional<UpdateState> pending;
    bool queued = false;
  };
  auto queue = std::make_shared<Queue>();
  Gtk::Widget* widget = &owner;
  return container.read(updateProvider.notifier())
      ->stream()
      .listen(whileAlive(owner, [queue, widget, render = std::move(render)](const UpdateState& state) {
        queue->pending = state;
        if (queue->queued) return;
        queue->queued = true;
        Glib::signal_idle().connect_once(whileAlive(*widget, [queue, render] {
          // Cleared before render runs, so a state that arrives during it queues another idle.
          queue->queued = false;
          if (queue->pending) render(*queue->pending);
        }));
      }));
}

}  // namespace tarvex
