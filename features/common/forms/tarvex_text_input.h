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
class TextView;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;

enum class TextInputAction { none, next, done };

struct TarvexTextInputOptions {
  /// The entry's widget name; the parts are "<name>-label", "<name>-error"
  /// and, for a password, "<name>-visibility".
  std::string name = "text-input";
  std::string label{};
  /// Shown in the empty field ("<name>-hint" for several lines).
  std::string hint{};
  bool isPassword = false;
  /// 1 for a single line; 2 or 3 for notes.
  int lines = 1;
  /// Runs when the user submits from the keyboard (Enter on a single line).
  std::function<void()> onSubmitted{};
  /// Enter without a submit action moves the focus on with `next`; with
  /// none, Enter runs the default action of the dialog the field is in.
  TextInputAction action = TextInputAction::none;
  /// A managed widget at the field's end; ignored for a password.
  Gtk::Widget* trailing = nullptr;
  bool autofocus = false;
  /// Replaces the default messages when given.
  std::optional<ValidationMessages> messages{};
};

/// A labelled text field bound to a text control: it writes what the user
/// types, follows the control's value, marks it touched when the focus
/// leaves, and shows the control's first error under the field once touched.
class TarvexTextInput : public Gtk::Box {
 public:
  TarvexTextInput(std::shared_ptr<FormControl<std::string>> control, TarvexTextInputOptions options);
  ~TarvexTextInput() override;

  /// The single-line entry (null for several lines).
  Gtk::Entry* entry() { return entry_; }
  bool textHidden() const { return hidden_; }

 private:
  std::string fieldText() const;
  void setFieldText(const std::string& text);
  void onFieldChanged();
  void onControlChanged();
  void toggleHidden();
  void focusField();
  void refreshError();
  void refreshHint();

  std::shared_ptr<FormControl<std::string>> control_;
  sigc::connection touchedOnLeave_;
  TarvexTextInputOptions options_;
  ValidationMessages messages_;
  Gtk::Entry* entry_ = nullptr;
  Gtk::TextView* textView_ = nullptr;
  Gtk::Label* error_ = nullptr;
  Gtk::Label* hint_ = nullptr;
  Gtk::Button* visibility_ = nullptr;
  IconGlyph* visibilityIcon_ = nullptr;
  bool hidden_ = false;
  bool writing_ = false;
  Subscription controlChanges_;
};

}  // namespace tarvex
