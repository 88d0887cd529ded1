// SPDX-License-Identifier: MIT
#pragma once
// The administrator's diagnostics page: generating the demo café and deleting
// all data, each after a confirmation and the administrator's password.
#include <gtkmm/box.h>

#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;
class WidgetLiveness;

class AdminDebugPage : public Gtk::Box {
 public:
  explicit AdminDebugPage(ProviderContainer& container);

 private:
  using AdminRun = Task<void> (*)(ProviderContainer&, WidgetLiveness);
  /// Asks before `run`, which asks the administrator's password itself.
  void confirmThen(std::string title, std::string message, std::string confirm, int icon, AdminRun run);

  ProviderContainer& container_;
};

}  // namespace tarvex
