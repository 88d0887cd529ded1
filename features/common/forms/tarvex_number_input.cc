// SPDX-License-Identifier: MIT
#include "features/common/forms/tarvex_number_input.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/forms/field_look.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/theme/css_class.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {

// Ties a text entry and two step buttons to a numeric control that holds the value. An edit goes
// through onInsert or onDelete before the entry applies it, then onChanged hands the text to the
// Binding, which parses it into the control. The control's notification comes back to
// onControlChanged, which rewrites the entry only when its text no longer stands for the value.
// The step buttons change the control directly and let the entry follow the same way. filtering_
// and writingFromControl_ mark the field's own writes, so the filters leave those alone.
class TarvexNumberInput::Binding {
 public:
  virtual ~Binding() = default;
  virtual AbstractFormControl& control() = 0;
  virtual int decimals() const = 0;
  /// The value's text; empty for none.
  virtual std::string text() const = 0;
  /// Whether `text` stands for the control's value.
  virtual bool shows(const std::string& text) const = 0;
  virtual void setFromText(const std::string& text) = 0;
  virtual void increment() = 0;
  virtual void decrement() = 0;
};

namespace {

class RealBinding final : public TarvexNumberInput::Binding {
 public:
  explicit RealBinding(std::shared_ptr<FormControl<double>> control) : control_(std::move(control)) {}
  AbstractFormControl& control() override { return *control_; }
  int decimals() const override { return 2; }
  std::string text() const override {
    return control_->value() ? formatNumberInput(*control_->value(), decimals()) : std::string();
  }
  // Compares parsed values, not spelling: two texts that parse to the same number both show it,
  // and a text that parses to nothing matches a control without a value.
  bool shows(const std::string& text) const override { return parseNumberInput(text) == control_->value(); }
  void setFromText(const std::string& text) override { control_->setValue(parseNumberInput(text)); }
  void increment() override { control_->setValue(incrementNumber(control_->value())); }
  void decrement() override { control_->setValue(decrementNumber(control_->value())); }

 private:
  std::shared_ptr<FormControl<double>> control_;
};

class WholeBinding final : public TarvexNumberInput::Binding {
 public:
  explicit WholeBinding(std::shared_ptr<FormControl<long long>> control) : control_(std::move(control)) {}
  AbstractFormControl& control() override { return *control_; }
  int decimals() const override { return 0; }
  std::string text() const override { return control_->value() ? formatNumberInput(*control_->value()) : std::string(); }
  bool shows(const std::string& text) const override { return parse(text) == control_->value(); }
  void setFromText(const std::string& text) override { control_->setValue(parse(text)); }
  void increment() override { control_->setValue(incrementNumber(control_->value())); }
  void decrement() override { control_->setValue(decrementNumber(control_->value())); }

 private:
  // The number arrives as a double, so the upper limit is checked before the cast: converting a
  // double too large for long long is undefined.
  static std::optional<long long> parse(const std::string& text) {
    const auto value = parseNumberInput(text);
    if (!value)
      return std::nullopt;
    // A run of digits too long for the type keeps the largest value.
    const double largest = static_cast<double>(std::numeric_limits<long long>::max());
    // As a double, 9223372036854775807 rounds up to 9223372036854775808, one past the type's
    // range, so `>=` and not `>` keeps that value from the cast below.
    if (*value >= largest)
      return std::numeric_limits<long long>::max();
    return static_cast<long long>(std::trunc(*value));
  }
  std::shared_ptr<FormControl<long long>> control_;
};

Gtk::Button* makeStepButton(const std::string& name, int icon, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_relief(Gtk::RELIEF_NONE);
  // Tab goes from field to field; the pointer steps the value.
  button->set_can_focus(false);
  button->get_style_context()->add_class("tarvex-field-button");
  button->add(*Gtk::make_managed<IconGlyph>(icon, 22));
  button->set_tooltip_text(tooltip);
  setAccessibleName(*button, tooltip);
  return button;
}

}  // namespace

TarvexNumberInput::TarvexNumberInput(std::shared_ptr<FormControl<double>> control, TarvexNumberInputOptions options)
    : TarvexNumberInput(std::make_unique<RealBinding>(std::move(control)), std::move(options)) {}

TarvexNumberInput::TarvexNumberInput(std::shared_ptr<FormControl<long long>> control,
                                     TarvexNumberInputOptions options)
    : TarvexNumberInput(std::make_unique<WholeBinding>(std::move(control)), std::move(options)) {}

void TarvexNumberInput::setPrefix(const std::string& text) {
  if (prefix_ != nullptr) prefix_->set_text(text);
}

// Members are initialised in the order the class declares them: options_ has to stay before
// messages_, which reads it here.
TarvexNumberInput::TarvexNumberInput(std::unique_ptr<Binding> binding, TarvexNumberInputOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      binding_(std::move(binding)),
      options_(std::move(options)),
      messages_(options_.messages.value_or(defaultNumberInputMessages())) {
  set_name(options_.name + "-field");
  pack_start(*makeFieldLabel(options_.name, options_.label), Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (!options_.prefix.empty()) {
    prefix_ = Gtk::make_managed<Gtk::Label>(options_.prefix);
    prefix_->set_name(options_.name + "-prefix");
    prefix_->get_style_context()->add_class("tarvex-field-prefix");
    row->pack_start(*prefix_, Gtk::PACK_SHRINK);
  }
  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_name(options_.name);
  setAccessibleName(*entry_, options_.label);
  entry_->set_hexpand(true);
  entry_->set_input_purpose(binding_->decimals() > 0 ? Gtk::INPUT_PURPOSE_NUMBER : Gtk::INPUT_PURPOSE_DIGITS);
  // Set before the signals are connected, so the starting text is neither filtered nor written
  // back into the control.
  entry_->set_text(binding_->text());
  // `false` connects ahead of the entry's own handler, which lets onInsert and onDelete stop an
  // edit before it reaches the text.
  entry_->signal_insert_text().connect(sigc::mem_fun(*this, &TarvexNumberInput::onInsert), false);
  entry_->signal_delete_text().connect(sigc::mem_fun(*this, &TarvexNumberInput::onDelete), false);
  entry_->signal_changed().connect(sigc::mem_fun(*this, &TarvexNumberInput::onChanged));
  entry_->signal_activate().connect([this] {
    if (options_.onSubmitted)
      options_.onSubmitted();
    else
      activateDialogDefault(*this);
  });
  touchedOnLeave_ = entry_->signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        binding_->control().markAsTouched();
        return false;
      },
      false);
  row->pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);
  if (options_.leading != nullptr)
    row->pack_start(*options_.leading, Gtk::PACK_SHRINK);

  auto l10n = currentL10n();
  decrement_ = makeStepButton(options_.name + "-decrement", IconCodes::removeCircleOutline,
                              std::string(l10n->commonDecrement()));
  increment_ = makeStepButton(options_.name + "-increment", IconCodes::addCircleOutline,
                              std::string(l10n->commonIncrement()));
  decrement_->signal_clicked().connect([this] { binding_->decrement(); });
  increment_->signal_clicked().connect([this] { binding_->increment(); });
  row->pack_start(*decrement_, Gtk::PACK_SHRINK);
  row->pack_start(*increment_, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);

  error_ = makeFieldError(options_.name);
  pack_start(*error_, Gtk::PACK_SHRINK);

  // Subscribed once the entry, the buttons and the error label exist, since refreshState uses them
  // unchecked.
  controlChanges_ = binding_->control().changes().listen([this](const FormControlChange&) { onControlChanged(); });
  refreshState();
  show_all();
}

// The field's children go with the base class, after the members: the focus
// they lose on the way must not reach the control, which is gone by then.
TarvexNumberInput::~TarvexNumberInput() { touchedOnLeave_.disconnect(); }

// Works out the text the insertion would give and filters it. An unchanged result lets the entry
// go on by itself; otherwise the insertion is stopped and the filtered text takes its place. With
// "12" in the entry and "3" inserted at 1, the filter gets "132" with the cursor at 2.
void TarvexNumberInput::onInsert(const Glib::ustring& text, int* position) {
  if (filtering_ || writingFromControl_)
    return;
  Glib::ustring next = entry_->get_text();
  const auto at = std::min<Glib::ustring::size_type>(static_cast<Glib::ustring::size_type>(*position), next.size());
  next.insert(at, text);
  const std::size_t cursor = at + text.size();
  const NumberInputText filtered = filterNumberInput(entry_->get_text(), next, cursor, binding_->decimals());
  if (filtered.text == std::string(next))
    return;
  applyFiltered(filtered.text, filtered.cursor, "insert-text", false);
  // The entry puts its cursor where the insertion says.
  *position = static_cast<int>(filtered.cursor);
}

// Counterpart of onInsert for removed text. A negative end means the end of the text: with
// "12.50", start 2 and end -1 give the filter "12".
void TarvexNumberInput::onDelete(int start, int end) {
  if (filtering_ || writingFromControl_)
    return;
  Glib::ustring next = entry_->get_text();
  const auto size = static_cast<int>(next.size());
  if (end < 0 || end > size)
    end = size;
  // start is limited by the corrected end, so the length below cannot go negative and wrap to a
  // huge count.
  start = std::clamp(start, 0, end);
  next.erase(static_cast<Glib::ustring::size_type>(start), static_cast<Glib::ustring::size_type>(end - start));
  const NumberInputText filtered =
      filterNumberInput(entry_->get_text(), next, static_cast<std::size_t>(start), binding_->decimals());
  if (filtered.text == std::string(next))
    return;
  applyFiltered(filtered.text, filtered.cursor, "delete-text", true);
}

// Must run inside the emission named by `signal`, as that is the one it stops. A deletion has its
// cursor placed here, while an insertion reports its own through the position argument.
void TarvexNumberInput::applyFiltered(const std::string& text, std::size_t cursor, const char* signal,
                                      bool moveCursor) {
  g_signal_stop_emission_by_name(entry_->gobj(), signal);
  if (text == entry_->get_text())
    return;  // refused: the text before the edit stays
  // set_text emits delete and insert signals of its own, and filtering_ keeps them from being
  // filtered again. onChanged does not look at this flag, so the filtered text still reaches the
  // control.
  filtering_ = true;
  entry_->set_text(text);
  if (moveCursor)
    entry_->set_position(static_cast<int>(cursor));
  filtering_ = false;
}

void TarvexNumberInput::onChanged() {
  if (writingFromControl_)
    return;
  // The control answers through onControlChanged, where shows() parses this same text again and
  // finds the stored value, so what the user typed stays as it is.
  binding_->setFromText(entry_->get_text());
}

void TarvexNumberInput::onControlChanged() {
  const std::string current = entry_->get_text();
  if (!binding_->shows(current)) {
    // With the flag up the new text skips the filters and onChanged; the control would otherwise
    // be set again from its own formatted text, losing whatever the format leaves out.
    writingFromControl_ = true;
    entry_->set_text(binding_->text());
    entry_->set_position(-1);
    writingFromControl_ = false;
  }
  // Runs even when the text matches, as the enabled state, the touched mark or the error may be
  // what changed.
  refreshState();
}

void TarvexNumberInput::refreshState() {
  AbstractFormControl& control = binding_->control();
  entry_->set_sensitive(control.enabled());
  // buttonsEnabled can only take the buttons away: a disabled control turns them off whatever the
  // option says.
  const bool stepsEnabled = options_.buttonsEnabled && control.enabled();
  decrement_->set_sensitive(stepsEnabled);
  increment_->set_sensitive(stepsEnabled);
  const auto text = fieldErrorText(messages_, control.firstError(), control.touched());
  showFieldError(*error_, text);
  setCssClass(*entry_, "error", text.has_value());
}

}  // namespace tarvex
