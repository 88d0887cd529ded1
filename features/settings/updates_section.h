// SPDX-License-Identifier: MIT
#pragma once
// The general settings tab's updates section: the running version, what the
// updater is doing, the switch of automatic updates (stored, then handed to
// the update state holder) and the check, cancel and install buttons. With no
// manifest address in this build the updater is off and the section says so.
#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "core/streams/subscription.h"
#include "presentation/update/update_notifier.h"

namespace Gtk {
class Button;
class Label;
class Switch;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

/// Names: "general-settings-updates-version", "-status", "-auto", "-check",
/// "-cancel", "-install".
class UpdatesSection : public Gtk::Box {
  // The version kept by the last install can be put back, after a question:
  // "general-settings-updates-rollback".
 public:
  /// `saveAutoUpdate` stores "true" or "false" under "autoUpdateEnabled".
  UpdatesSection(ProviderContainer& container, std::function<void(bool)> saveAutoUpdate);
  ~UpdatesSection() override;

  /// The stored setting: on unless it is exactly "false".
  void showStored(const std::optional<std::string>& autoUpdateEnabled);

 private:
  void render(const UpdateState& state);

  ProviderContainer& container_;
  std::function<void(bool)> saveAutoUpdate_;
  Gtk::Label* status_ = nullptr;
  Gtk::Switch* auto_ = nullptr;
  Gtk::Button* check_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Button* install_ = nullptr;
  Gtk::Button* rollback_ = nullptr;
  bool showing_ = false;
  Subscription watch_;
};

}  // namespace tarvex
