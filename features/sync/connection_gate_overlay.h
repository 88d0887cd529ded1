// SPDX-License-Identifier: MIT
#pragma once
// Wraps the signed-in shell: in client mode, while the session with the
// server is not connected, a layer over the shell dims it, takes every
// pointer event and says that there is no connection, with a retry. The
// layer goes as soon as the session is connected again.
#include <gtkmm/overlay.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/sync/connection_gate_state.h"

namespace Gtk {
class EventBox;
}

namespace tarvex {

class ProviderContainer;

class ConnectionGateOverlay : public Gtk::Overlay {
 public:
  /// `child` is a managed widget the gate takes.
  ConnectionGateOverlay(ProviderContainer& container, Gtk::Widget& child);
  ~ConnectionGateOverlay() override;

  bool isRaised() const;

 private:
  void render(bool raised);

  std::unique_ptr<ConnectionGateNotifier> notifier_;
  Gtk::EventBox* layer_ = nullptr;
  Subscription states_;
  AsyncScope scope_;  // last
};

}  // namespace tarvex
