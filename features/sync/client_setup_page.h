// SPDX-License-Identifier: MIT
#pragma once
// The client set-up: names this device, lists the servers found on the
// network or takes a typed address, shows the server's certificate
// fingerprint for comparison with the server's dashboard and connects once
// the user confirms it. It reports through its callback and never navigates.
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/sync/client_setup_state.h"

namespace Gtk {
class Button;
class Entry;
class Label;
class Spinner;
}  // namespace Gtk

namespace tarvex {

class KitButton;
class ProviderContainer;

class ClientSetupPage : public Gtk::Box {
 public:
  /// `onConnected(true)` once the session is connected; `onClose` (may be
  /// empty) after the back arrow has returned the device to local mode.
  /// `clock` (null: the system's) limits the certificate read.
  ClientSetupPage(ProviderContainer& container, std::function<void(bool)> onConnected,
                  std::function<void()> onClose = {}, std::shared_ptr<Clock> clock = {});
  ~ClientSetupPage() override;

  const ClientSetupNotifier& notifier() const { return *notifier_; }

 private:
  void render(const ClientSetupState& state);
  void renderServers(const ClientSetupState& state);
  void renderLastServer(const ClientSetupState& state);

  std::shared_ptr<ClientSetupNotifier> notifier_;
  std::function<void()> onClose_;
  Gtk::Entry* deviceName_ = nullptr;
  Gtk::Entry* address_ = nullptr;
  Gtk::Box* connected_ = nullptr;
  Gtk::Label* connectedName_ = nullptr;
  Gtk::Box* connecting_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Box* fingerprint_ = nullptr;
  Gtk::Label* fingerprintText_ = nullptr;
  Gtk::Label* fingerprintServer_ = nullptr;
  Gtk::Box* choosing_ = nullptr;
  Gtk::Button* discoverTab_ = nullptr;
  Gtk::Button* manualTab_ = nullptr;
  Gtk::Box* error_ = nullptr;
  Gtk::Label* errorText_ = nullptr;
  Gtk::Box* manual_ = nullptr;
  Gtk::Label* addressError_ = nullptr;
  KitButton* connect_ = nullptr;
  Gtk::Box* discovered_ = nullptr;
  Gtk::Box* searching_ = nullptr;
  Gtk::Box* servers_ = nullptr;
  Gtk::Box* lastServerBox_ = nullptr;
  Gtk::Button* lastServer_ = nullptr;
  std::optional<ChosenSyncServer> shownLastServer_;
  std::vector<DiscoveredServer> shownServers_;
  bool settingText_ = false;
  Subscription states_;
  AsyncScope scope_;  // last
};

}  // namespace tarvex
