// SPDX-License-Identifier: MIT
#pragma once
// The first screen of every launch: this device as the shop's server or as a
// client of one. It reports the choice through its callback and never
// navigates on its own.
#include <gtkmm/box.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/startup/startup_mode_state.h"

namespace Gtk {
class Button;
class Label;
class Spinner;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

class StartupModePage : public Gtk::Box {
 public:
  StartupModePage(ProviderContainer& container, StartupModeNotifier::OnModeSelected onModeSelected);
  ~StartupModePage() override;

  /// Sets every text again in the language now in force.
  void retranslate();

 private:
  void render(const StartupModeState& state);

  std::shared_ptr<StartupModeNotifier> notifier_;
  Gtk::Label* title_ = nullptr;
  Gtk::Box* errorBox_ = nullptr;
  Gtk::Label* errorText_ = nullptr;
  Gtk::Box* loading_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Label* loadingText_ = nullptr;
  Gtk::Box* cards_ = nullptr;
  Gtk::Label* serverTitle_ = nullptr;
  Gtk::Label* serverDescription_ = nullptr;
  Gtk::Label* clientTitle_ = nullptr;
  Gtk::Label* clientDescription_ = nullptr;
  Subscription states_;
  AsyncScope scope_;  // last: a start in flight ends before the rest goes
};

}  // namespace tarvex
