// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/streams/subscription.h"
#include "presentation/forms/form_control.h"
#include "presentation/forms/validation_messages.h"

namespace Gtk {
class Entry;
class Label;
class Button;
}  // namespace Gtk

namespace tarvex {

struct TarvexNumberInputOptions {
  /// The entry's widget name; the parts are "<name>-label", "<name>-error",
  /// "<name>-prefix", "<name>-decrement" and "<name>-increment".
  std::string name = "number-input";
  std::string label{};
  /// Shown before the value inside the field (a currency symbol).
  std::string prefix{};
  /// A managed widget before the two buttons (a unit, a currency button).
  Gtk::Widget* leading = nullptr;
  /// Off: the decrement and increment buttons are shown disabled.
  bool buttonsEnabled = true;
  /// Replaces the default messages when given.
  std::optional<ValidationMessages> messages{};
  /// Runs on Enter; without it Enter runs the default action of the dialog
  /// the field is in.
  std::function<void()> onSubmitted{};
};

/// An amount or quantity field bound to a numeric control: unsigned numbers
/// with at most two decimals (none for a control of whole numbers), filtered
/// as they are typed, with decrement and increment buttons; the control's
/// first error shows under it once touched.
class TarvexNumberInput : public Gtk::Box {
 public:
  TarvexNumberInput(std::shared_ptr<FormControl<double>> control, TarvexNumberInputOptions options);
  TarvexNumberInput(std::shared_ptr<FormControl<long long>> control, TarvexNumberInputOptions options);
  ~TarvexNumberInput() override;

  Gtk::Entry& entry() { return *entry_; }
  /// Replaces the prefix's text (the base currency's symbol once it is
  /// known); nothing for a field made without a prefix.
  void setPrefix(const std::string& text);

  /// What the field needs of its control, for either kind of number.
  class Binding;

 private:
  TarvexNumberInput(std::unique_ptr<Binding> binding, TarvexNumberInputOptions options);
  void onInsert(const Glib::ustring& text, int* position);
  void onDelete(int start, int end);
  void applyFiltered(const std::string& next, std::size_t cursor, const char* signal, bool moveCursor);
  void onChanged();
  void onControlChanged();
  void refreshState();

  std::unique_ptr<Binding> binding_;
  sigc::connection touchedOnLeave_;
  TarvexNumberInputOptions options_;
  ValidationMessages messages_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::Label* prefix_ = nullptr;
  Gtk::Button* decrement_ = nullptr;
  Gtk::Button* increment_ = nullptr;
  bool filtering_ = false;
  bool writingFromControl_ = false;
  Subscription controlChanges_;
};

}  // namespace tarvex
