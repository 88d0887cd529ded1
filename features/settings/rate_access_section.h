// SPDX-License-Identifier: MIT
#pragma once
// What the rate services that need it are given on this device: the Open
// Exchange Rates access key, the elTOQUE token and the Rate Feed address.
// Shown to administrators only. A stored value is never shown back: its field
// stays empty and says it is stored; what is typed replaces it on save. A
// field cleared on purpose (its remove button, or emptied after typing)
// removes its stored value on save, after a question.
#include <gtkmm/box.h>

#include <array>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/currencies/rate_access_settings.h"

namespace Gtk {
class Button;
}

namespace tarvex {

class ProviderContainer;
class TarvexTextInput;

/// Widget names: "rate-access", the fields "rate-access-key",
/// "rate-access-token" and "rate-access-address", each with its remove
/// button "<field>-clear" while a value is stored, the button
/// "rate-access-save".
class RateAccessSection : public Gtk::Box {
 public:
  explicit RateAccessSection(ProviderContainer& container);
  ~RateAccessSection() override;

 private:
  struct Field {
    TarvexTextInput* input = nullptr;
    Gtk::Button* clear = nullptr;
    bool stored = false;
    bool cleared = false;
  };

  Task<void> load();
  Task<void> save(RateAccessChange change);
  void askThenSave();
  void showStored(const RateAccessStored& stored);
  void markCleared(Field& field, bool cleared);
  Gtk::Widget* fieldRow(Field& field, const std::string& name, std::string_view label, bool secret);

  ProviderContainer& container_;
  std::array<Field, 3> fields_;  // key, token, address
  bool resetting_ = false;
  Subscription user_;
  AsyncScope scope_;
};

}  // namespace tarvex
