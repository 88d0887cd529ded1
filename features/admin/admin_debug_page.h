// SPDX-License-Identifier: MIT
#pragma once
// The administrator's diagnostics page: generating the demo café and deleting
// all data, each after a confirmation and the administrator's password.
#include <gtkmm/box.h>

namespace tarvex {

class ProviderContainer;

class AdminDebugPage : public Gtk::Box {
 public:
  explicit AdminDebugPage(ProviderContainer& container);

 private:
  void confirmGenerate();
  void confirmDelete();

  ProviderContainer& container_;
};

}  // namespace tarvex
