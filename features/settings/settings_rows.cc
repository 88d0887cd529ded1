// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"
#include "features/settings/settings_rows.h"

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/forms/field_look.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Builds the labelled rows of the settings cards: an icon, a labelled control and a help button,
// placed by fieldColumn around either a text entry or a drop-down. User edits go out through the
// callbacks in Options, for text by way of SettingsFieldSaves on Enter and focus changes; stored
// values come back in through showStored, showSelected and setItems. Those write to the same
// widgets, so restoring_ and writing_ mark the code's own writes and keep them from being handled
// as user input.
const ComponentCss settingsRowsCss("settings-rows", R"(
.settings-row-icon { color: @primary; }
.settings-row-info { padding: 2px; min-width: 0; min-height: 0; color: @on_surface_variant; }
)");

Gtk::Box* fieldColumn(const std::string& name, const std::string& label, int icon, Gtk::Widget& field,
                      const std::string& helpText) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<IconGlyph>(icon, 20);
  glyph->get_style_context()->add_class("settings-row-icon");
  glyph->set_valign(Gtk::ALIGN_END);
  glyph->set_margin_bottom(8);
  row->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->pack_start(*makeFieldLabel(name + "-label", label), Gtk::PACK_SHRINK);
  column->pack_start(field, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Widget* info = makeSettingsInfoButton(name, helpText);
  info->set_valign(Gtk::ALIGN_END);
  row->pack_start(*info, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

Gtk::Widget* makeSettingsInfoButton(const std::string& name, const std::string& helpText) {
  auto* button = flatIconButton(IconCodes::infoOutline, name + "-info", std::string(currentL10n()->commonInfo()),
                                {.classes = {"settings-row-info"}, .centred = false});
  // The help text is copied into the handler, since the caller's string may be gone by the click.
  button->signal_clicked().connect([button, helpText] {
    const auto l10n = currentL10n();
    auto shown = showResponsiveDialog<bool>(
        *button, std::string(l10n->commonInfo()),
        [helpText](const DialogHandle<bool>&) { return dialogMessage(helpText); }, std::nullopt,
        [](const DialogHandle<bool>& dialog) {
          return makeDialogFooter({TarvexDialogAction{.label = std::string(currentL10n()->commonUnderstood()),
                                                      .onPressed = [dialog] { dialog.close(true); },
                                                      .icon = IconCodes::check,
                                                      .name = "settings-info-understood"}});
        },
        DialogSize::small);
    // Nothing waits for the answer: the dialog closes itself.
  });
  return button;
}

SettingsTextRow::SettingsTextRow(Options options, const std::string& initialText)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      options_(std::move(options)),
      saves_([this](const std::string& text) {
        if (options_.onSave) options_.onSave(text);
      }),
      shown_(initialText),
      lastAccepted_(initialText) {
  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_name(options_.name);
  setAccessibleName(*entry_, options_.label);
  // Set before the changed handler is connected, so the stored text is taken as it is, even where
  // onChanged would refuse it.
  entry_->set_text(initialText);
  entry_->set_hexpand(true);
  // Only a hint for input methods such as on-screen keyboards; onChanged does the filtering.
  if (options_.decimal) entry_->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
  entry_->signal_changed().connect([this] { onChanged(); });
  entry_->signal_activate().connect([this] { saves_.submitted(entry_->get_text()); });
  // Runs before the entry's own focus handling, and returning false lets that handling go on.
  entry_->signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        saves_.focusChanged(true, entry_->get_text());
        return false;
      },
      false);
  entry_->signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        saves_.focusChanged(false, entry_->get_text());
        return false;
      },
      false);
  pack_start(*fieldColumn(options_.name, options_.label, options_.icon, *entry_, options_.helpText), Gtk::PACK_SHRINK);
}

void SettingsTextRow::onChanged() {
  if (restoring_) return;
  const std::string text = entry_->get_text();
  // In a decimal field, typing a letter after 12.5 is refused and 12.5 comes back from
  // lastAccepted_; a field that is not decimal accepts any text.
  if (!options_.decimal || acceptsDecimalText(text)) {
    lastAccepted_ = text;
    return;
  }
  // The edit is refused: the text before it comes back, the cursor at the
  // place of the refused keystroke.
  const int cursor = std::max(0, entry_->get_position());
  restoring_ = true;
  entry_->set_text(lastAccepted_);
  // The length is counted in characters, as entry positions are, and caps the cursor when the
  // restored text is shorter.
  entry_->set_position(std::min(cursor, static_cast<int>(Glib::ustring(lastAccepted_).size())));
  restoring_ = false;
}

void SettingsTextRow::showStored(const std::string& text) {
  // Needs the previous shown_, so it is asked before shown_ moves on. With 5 shown and 57 typed, a
  // repeated 5 leaves the typing alone.
  const std::optional<std::string> replacement = SettingsFieldSaves::replacementText(shown_, text, entry_->get_text());
  shown_ = text;
  if (!replacement) return;
  restoring_ = true;
  entry_->set_text(*replacement);
  // Set by hand because onChanged returns early here; otherwise the next refused edit would bring
  // back the older text.
  lastAccepted_ = *replacement;
  restoring_ = false;
}

SettingsDropdownRow::SettingsDropdownRow(Options options, int selected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), options_(std::move(options)) {
  combo_ = Gtk::make_managed<Gtk::ComboBoxText>();
  combo_->set_name(options_.name);
  combo_->set_hexpand(true);
  // Filled before the signal is connected. The list is passed by value, so options_.items is
  // copied before setItems moves it back in.
  setItems(options_.items, selected);
  combo_->signal_changed().connect([this] {
    if (writing_) return;
    const int index = combo_->get_active_row_number();
    if (index >= 0 && options_.onChosen) options_.onChosen(index);  // a choice without value is ignored
  });
  pack_start(*fieldColumn(options_.name, options_.label, options_.icon, *combo_, options_.helpText), Gtk::PACK_SHRINK);
}

void SettingsDropdownRow::showSelected(int index) {
  if (combo_->get_active_row_number() == index) return;
  writing_ = true;
  combo_->set_active(index);
  writing_ = false;
}

void SettingsDropdownRow::setItems(std::vector<std::string> items, int selected) {
  // Emptying the list and selecting again both change the active row; the flag keeps onChosen from
  // hearing of it as a choice.
  writing_ = true;
  combo_->remove_all();
  for (const std::string& item : items) combo_->append(item);
  combo_->set_active(selected);
  options_.items = std::move(items);
  writing_ = false;
}

}  // namespace tarvex
