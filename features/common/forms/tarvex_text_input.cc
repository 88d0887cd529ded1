// SPDX-License-Identifier: MIT
#include "features/common/forms/tarvex_text_input.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "features/common/dialogs/dialog_footer.h"
#include "features/common/forms/field_look.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/css_class.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Fixed texts, the same in every language.
const char* const kShowText = "Mostrar";
const char* const kHideText = "Ocultar";

}  // namespace

// Builds either a single-line entry or a text view and leaves the other pointer null, which is how
// the other methods tell them apart. options_ has to stay declared before messages_ and hidden_,
// which read it here.
TarvexTextInput::TarvexTextInput(std::shared_ptr<FormControl<std::string>> control, TarvexTextInputOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      control_(std::move(control)),
      options_(std::move(options)),
      messages_(options_.messages.value_or(defaultTextInputMessages())),
      hidden_(options_.isPassword) {
  set_name(options_.name + "-field");
  pack_start(*makeFieldLabel(options_.name, options_.label), Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Widget* field = nullptr;
  // A password takes the entry whatever `lines` says, because toggleHidden uses entry_ unchecked.
  if (options_.lines <= 1 || options_.isPassword) {
    entry_ = Gtk::make_managed<Gtk::Entry>();
    entry_->set_name(options_.name);
    entry_->set_hexpand(true);
    entry_->set_visibility(!hidden_);
    if (!options_.hint.empty()) entry_->set_placeholder_text(options_.hint);
    if (options_.isPassword)
      entry_->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    entry_->signal_changed().connect(sigc::mem_fun(*this, &TarvexTextInput::onFieldChanged));
    // onSubmitted wins over `action`; `none` and `done` both end at the dialog's default action.
    // The text view gets no such handler, so Enter there starts a new line.
    entry_->signal_activate().connect([this] {
      if (options_.onSubmitted)
        options_.onSubmitted();
      else if (options_.action == TextInputAction::next)
        get_toplevel()->child_focus(Gtk::DIR_TAB_FORWARD);
      else
        activateDialogDefault(*this);
    });
    field = entry_;
  } else {
    textView_ = Gtk::make_managed<Gtk::TextView>();
    textView_->set_name(options_.name);
    textView_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    textView_->set_accepts_tab(false);
    textView_->get_buffer()->signal_changed().connect(sigc::mem_fun(*this, &TarvexTextInput::onFieldChanged));
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_name(options_.name + "-scroll");
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_shadow_type(Gtk::SHADOW_IN);
    scroll->set_hexpand(true);
    // The least height in pixels grows with the lines: 3 gives 22 * 3 + 12 = 78. Longer text
    // scrolls.
    scroll->set_min_content_height(22 * options_.lines + 12);
    scroll->add(*textView_);
    field = scroll;
    if (!options_.hint.empty()) {
      // A text view has no placeholder of its own: a label over its empty
      // text, letting clicks through to the view.
      auto* overlay = Gtk::make_managed<Gtk::Overlay>();
      overlay->add(*scroll);
      hint_ = Gtk::make_managed<Gtk::Label>(options_.hint);
      hint_->set_name(options_.name + "-hint");
      hint_->get_style_context()->add_class("dim-label");
      hint_->set_halign(Gtk::ALIGN_START);
      hint_->set_valign(Gtk::ALIGN_START);
      hint_->set_margin_start(8);
      hint_->set_margin_top(6);
      // Keeps show_all, here or on a parent, from laying the hint over existing text; refreshHint
      // decides when it shows.
      hint_->set_no_show_all(true);
      overlay->add_overlay(*hint_);
      overlay->set_overlay_pass_through(*hint_, true);
      field = overlay;
    }
  }
  Gtk::Widget* focusable = entry_ != nullptr ? static_cast<Gtk::Widget*>(entry_) : textView_;
  setAccessibleName(*focusable, options_.label);
  touchedOnLeave_ = focusable->signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        control_->markAsTouched();
        return false;
      },
      false);
  row->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);

  if (options_.isPassword) {
    visibility_ = Gtk::make_managed<Gtk::Button>();
    visibility_->set_name(options_.name + "-visibility");
    visibility_->set_relief(Gtk::RELIEF_NONE);
    // Clicking the button leaves the focus in the entry, so looking at the password does not mark
    // the control touched.
    visibility_->set_can_focus(false);
    visibility_->set_focus_on_click(false);
    visibility_->get_style_context()->add_class("tarvex-field-button");
    visibilityIcon_ = Gtk::make_managed<IconGlyph>(IconCodes::visibility, 20);
    visibility_->add(*visibilityIcon_);
    visibility_->set_tooltip_text(kShowText);
    setAccessibleName(*visibility_, kShowText);
    visibility_->signal_clicked().connect(sigc::mem_fun(*this, &TarvexTextInput::toggleHidden));
    row->pack_start(*visibility_, Gtk::PACK_SHRINK);
  } else if (options_.trailing != nullptr) {
    row->pack_start(*options_.trailing, Gtk::PACK_SHRINK);
  }
  pack_start(*row, Gtk::PACK_SHRINK);

  error_ = makeFieldError(options_.name);
  pack_start(*error_, Gtk::PACK_SHRINK);

  // The change signal is already connected, but setFieldText raises writing_, so loading the value
  // does not set the control. A control without a value shows as empty text and keeps having none.
  setFieldText(control_->value().value_or(""));
  focusable->set_sensitive(control_->enabled());
  controlChanges_ = control_->changes().listen([this](const FormControlChange&) { onControlChanged(); });
  if (options_.autofocus) {
    // Takes the focus once the field is mapped and the main loop is idle, and does so again each
    // time it is mapped. The slot is a mem_fun on a trackable widget, so a call still pending when
    // the field is destroyed does nothing.
    signal_map().connect([this] {
      Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TarvexTextInput::focusField));
    });
  }
  refreshError();
  show_all();
  refreshHint();
}

// The field's children go with the base class, after the members: the focus
// they lose on the way must not reach the control, which is gone by then.
TarvexTextInput::~TarvexTextInput() { touchedOnLeave_.disconnect(); }

std::string TarvexTextInput::fieldText() const {
  if (entry_ != nullptr)
    return entry_->get_text();
  return textView_->get_buffer()->get_text();
}

// Equal text is left alone, as setting it again would lose the cursor's place.
void TarvexTextInput::setFieldText(const std::string& text) {
  if (fieldText() == text)
    return;
  // A text buffer can report one change for the removal and another for the insertion; writing_
  // keeps the empty text in between from reaching the control.
  writing_ = true;
  if (entry_ != nullptr)
    entry_->set_text(text);
  else
    textView_->get_buffer()->set_text(text);
  writing_ = false;
}

// The hint is refreshed before the writing_ test, so it also follows text that came from the
// control.
void TarvexTextInput::onFieldChanged() {
  refreshHint();
  if (writing_)
    return;
  control_->setValue(fieldText());
}

// Also hears the echo of the user's typing: once "ab" is stored, the texts match and the field is
// not rewritten. The enabled state and the error are refreshed either way.
void TarvexTextInput::onControlChanged() {
  const std::string text = control_->value().value_or("");
  if (text != fieldText())
    setFieldText(text);
  if (entry_ != nullptr)
    entry_->set_sensitive(control_->enabled());
  if (textView_ != nullptr)
    textView_->set_sensitive(control_->enabled());
  refreshError();
}

void TarvexTextInput::focusField() {
  if (entry_ != nullptr)
    entry_->grab_focus();
  else if (textView_ != nullptr)
    textView_->grab_focus();
}

// Connected only to the password button, so the entry, the button and the icon exist here. Icon
// and text tell what the next click does: while the password is hidden, they offer to show it.
void TarvexTextInput::toggleHidden() {
  hidden_ = !hidden_;
  entry_->set_visibility(!hidden_);
  visibilityIcon_->setCodePoint(hidden_ ? IconCodes::visibility : IconCodes::visibilityOff);
  visibility_->set_tooltip_text(hidden_ ? kShowText : kHideText);
  setAccessibleName(*visibility_, hidden_ ? kShowText : kHideText);
}

void TarvexTextInput::refreshHint() {
  if (hint_ != nullptr) hint_->set_visible(fieldText().empty());
}

void TarvexTextInput::refreshError() {
  const auto text = fieldErrorText(messages_, control_->firstError(), control_->touched());
  showFieldError(*error_, text);
  // The class goes on the entry or the text view itself, not on the scrolled window around it.
  Gtk::Widget* field = entry_ != nullptr ? static_cast<Gtk::Widget*>(entry_) : textView_;
  setCssClass(*field, "error", text.has_value());
}

}  // namespace tarvex
