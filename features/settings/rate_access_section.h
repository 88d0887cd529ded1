// SPDX-License-Identifier: MIT
#pragma once
// What the rate services that need it are given on this device: the Open
// Exchange Rates access key, the elTOQUE token and the Rate Feed address.
// Shown to administrators only. A stored value is never shown back: its field
// stays empty and says it is stored; what is typed replaces it on save.
#include <gtkmm/box.h>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/currencies/rate_access_settings.h"

namespace tarvex {

class ProviderContainer;
class TarvexTextInput;

/// Widget names: "rate-access", the fields "rate-access-key",
/// "rate-access-token" and "rate-access-address", the button
/// "rate-access-save".
class RateAccessSection : public Gtk::Box {
 public:
  explicit RateAccessSection(ProviderContainer& container);
  ~RateAccessSection() override;

 private:
  Task<void> load();
  Task<void> save();
  void showStored(const RateAccessStored& stored);

  ProviderContainer& container_;
  TarvexTextInput* key_ = nullptr;
  TarvexTextInput* token_ = nullptr;
  TarvexTextInput* address_ = nullptr;
  Subscription user_;
  AsyncScope scope_;
};

}  // namespace tarvex
