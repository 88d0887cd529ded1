// SPDX-License-Identifier: MIT
#pragma once
// The server dashboard: this terminal's sync server (name, addresses, port,
// clients, uptime, version, database size and the certificate fingerprint
// clients compare before their first connection), its traffic, the devices
// connected to it and the access point. From it the server is started,
// restarted and stopped, renamed, and a device disconnected.
#include <gtkmm/box.h>

#include <memory>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/sync/server_dashboard_state.h"

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace tarvex {

class HotspotCard;
class IconGlyph;
class ProviderContainer;

class SyncModePage : public Gtk::Box {
 public:
  /// `clock` (null: the system's) drives the uptime and the access point's
  /// refresh; `sources` replace the machine's addresses, version and
  /// database size (tests).
  explicit SyncModePage(ProviderContainer& container, std::shared_ptr<Clock> clock = {},
                        ServerDashboardSources sources = {});
  ~SyncModePage() override;

  const ServerDashboardNotifier& notifier() const { return *notifier_; }

 private:
  void render(const ServerDashboardState& state);
  void renderServerButtons(bool running);
  void renderDevices(const ServerDashboardState& state);
  void applyWidth(int width);
  void editServerName();

  ProviderContainer& container_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<ServerDashboardNotifier> notifier_;
  Gtk::Box* columns_ = nullptr;
  IconGlyph* serverIcon_ = nullptr;
  Gtk::Box* serverTrailing_ = nullptr;
  std::optional<bool> buttonsRunning_;
  Gtk::Label* name_ = nullptr;
  Gtk::Label* ip_ = nullptr;
  Gtk::Label* port_ = nullptr;
  Gtk::Label* clients_ = nullptr;
  Gtk::Label* uptime_ = nullptr;
  Gtk::Label* version_ = nullptr;
  Gtk::Label* database_ = nullptr;
  Gtk::Box* fingerprintBox_ = nullptr;
  Gtk::Label* fingerprint_ = nullptr;
  Gtk::Box* metricRows_ = nullptr;
  Gtk::Label* metricsStopped_ = nullptr;
  Gtk::Label* operations_ = nullptr;
  Gtk::Label* sent_ = nullptr;
  Gtk::Label* received_ = nullptr;
  Gtk::Box* leftColumn_ = nullptr;
  HotspotCard* hotspot_ = nullptr;
  Gtk::Box* devices_ = nullptr;
  std::optional<std::vector<ClientInfo>> shownClients_;
  std::optional<bool> shownRunning_;
  std::vector<Gtk::Label*> subtitles_;
  Subscription states_;
  Subscription hotspotSupport_;
  AsyncScope scope_;  // last
};

}  // namespace tarvex
