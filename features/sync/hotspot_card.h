// SPDX-License-Identifier: MIT
#pragma once
// The server dashboard's access-point card: the access point switched on
// and off, its network name and pass phrase shown and copied, its QR code
// and its configuration dialog. While shown it reads the access point's
// state every 5 seconds.
#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/sync/hotspot_notifier.h"

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;
class ProviderContainer;

class HotspotCard : public Gtk::Box {
 public:
  static constexpr Clock::Duration kRefreshEvery = std::chrono::seconds(5);

  /// `addresses`: the machine's addresses as the dashboard gathered them.
  HotspotCard(ProviderContainer& container, std::vector<std::string> addresses, std::shared_ptr<Clock> clock = {});
  ~HotspotCard() override;

  void setAddresses(std::vector<std::string> addresses);

 private:
  void render(const HotspotUiState& state);
  void refresh();
  void runSwitch(bool on);
  void copy(std::string text);

  ProviderContainer& container_;
  std::vector<std::string> addresses_;
  std::shared_ptr<Clock> clock_;
  HotspotUiState shown_;
  bool passwordVisible_ = false;
  IconGlyph* titleIcon_ = nullptr;
  Gtk::Box* trailing_ = nullptr;
  Gtk::Label* ssid_ = nullptr;
  Gtk::Label* password_ = nullptr;
  Gtk::Button* passwordToggle_ = nullptr;
  IconGlyph* passwordEye_ = nullptr;
  Gtk::Button* qr_ = nullptr;
  Gtk::Box* ipRow_ = nullptr;
  Gtk::Label* ip_ = nullptr;
  Subscription states_;
  Subscription refreshTimer_;
  AsyncScope scope_;  // last
};

}  // namespace tarvex
