// SPDX-License-Identifier: MIT
// The cart-wide discount editor of the cart header.
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/dialog_footer.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/layout/wrap_row.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_header.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"

namespace tarvex {
namespace {

// Builds the dialog in which a discount for the whole cart is entered as a percentage or a fixed
// amount. showDiscountEditDialog() places the editor body inside an unsaved-changes guard and
// gives it the callback that receives the discount. Segment clicks, typing and preset chips change
// the type and value held by the body, then refresh() redraws the widgets and the footer from
// those two fields. Applying checks the limit again, hands a positive value to the callback and
// closes the dialog.
const ComponentCss cartDiscountEditorCss("cart-discount-editor", R"(
.discount-segment { border: 1px solid @outline; border-radius: 0; padding: 6px 12px; background: none; box-shadow: none;
  color: @text_primary; }
.discount-segment.first { border-radius: 20px 0 0 20px; }
.discount-segment.last { border-radius: 0 20px 20px 0; border-left-width: 0; }
.discount-segment.selected { background-color: @secondary_container; color: @on_secondary_container; font-weight: 600; }
.discount-field-label { color: @on_surface_variant; font-size: 12px; }
.discount-error { color: @error; font-size: 12px; }
.discount-preset { min-width: 56px; min-height: 36px; padding: 0; border-radius: 8px; border: 1px solid @outline_variant;
  background: @surface_container_high; box-shadow: none; color: @text_primary; }
.discount-preset.selected { background: @primary_container; color: @on_primary_container; font-weight: 600; }
)");

// type_ and value_ hold the state of the editor, and the widgets mirror them through refresh().
// GTK manages the child widgets, so the raw pointers kept here give access, not ownership.
class CartDiscountEditorBody : public Gtk::Box {
 public:
  CartDiscountEditorBody(DiscountType type, double value, std::function<void(DiscountType, double)> apply,
                         DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), type_(type), value_(value), apply_(std::move(apply)),
        dialog_(std::move(dialog)) {
    set_name("discount-editor");
    const auto l10n = currentL10n();
    auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    segments->set_halign(Gtk::ALIGN_CENTER);
    percentage_ = segment(IconCodes::percent, std::string(l10n->sPorcentaje()), "discount-type-percentage", "first",
                          DiscountType::percentage);
    fixed_ = segment(IconCodes::attachMoney, std::string(l10n->sMonto()), "discount-type-fixed", "last",
                     DiscountType::fixed);
    segments->pack_start(*percentage_, Gtk::PACK_SHRINK);
    segments->pack_start(*fixed_, Gtk::PACK_SHRINK);
    pack_start(*segments, Gtk::PACK_SHRINK);

    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    fieldLabel_ = Gtk::make_managed<Gtk::Label>();
    fieldLabel_->set_name("discount-value-label");
    fieldLabel_->set_xalign(0);
    fieldLabel_->get_style_context()->add_class("discount-field-label");
    field->pack_start(*fieldLabel_, Gtk::PACK_SHRINK);
    entry_ = Gtk::make_managed<Gtk::Entry>();
    entry_->set_name("discount-value");
    entry_->set_input_purpose(Gtk::INPUT_PURPOSE_NUMBER);
    // The start text goes in before the changed signal is connected: onEdited() would otherwise
    // call refresh() while the error label and the presets are still null.
    entry_->set_text(discountEditorStartText(value_));
    entry_->signal_changed().connect(sigc::mem_fun(*this, &CartDiscountEditorBody::onEdited));
    // Enter in the field applies, as the footer's default button does.
    entry_->signal_activate().connect([this] { activateDialogDefault(*entry_); });
    field->pack_start(*entry_, Gtk::PACK_SHRINK);
    error_ = Gtk::make_managed<Gtk::Label>(std::string(l10n->sElDescuentoNoPuedeExceder100()));
    error_->set_name("discount-error");
    error_->set_xalign(0);
    error_->get_style_context()->add_class("discount-error");
    // Kept out of show_all, which would reveal the error when the dialog is shown; refresh()
    // decides whether it is visible.
    error_->set_no_show_all(true);
    field->pack_start(*error_, Gtk::PACK_SHRINK);
    pack_start(*field, Gtk::PACK_SHRINK);

    presets_ = Gtk::make_managed<WrapRow>(8);
    presets_->set_name("discount-presets");
    // refresh() shows this row for percentages alone. Since show_all on a parent skips it, each
    // chip has to be shown by itself below.
    presets_->set_no_show_all(true);
    for (const int preset : kDiscountPresets) {
      auto* chip = Gtk::make_managed<Gtk::Button>(std::to_string(preset) + "%");
      chip->set_name("discount-preset-" + std::to_string(preset));
      chip->set_size_request(56, 36);
      chip->get_style_context()->add_class("discount-preset");
      chip->signal_clicked().connect([this, preset] {
        value_ = preset;
        // While the flag is set, the onEdited() call caused by set_text leaves value_ alone, so it
        // stays the exact preset and is not parsed back from formatted text.
        showingPreset_ = true;
        entry_->set_text(CurrencyFormatter::formatPercent(preset));
        showingPreset_ = false;
        // Called directly as well, because set_text emits no change when the field already holds
        // this text.
        refresh();
      });
      chip->show_all();
      presets_->add(*chip);
      presetChips_.emplace_back(preset, chip);
    }
    pack_start(*presets_, Gtk::PACK_SHRINK);

    tracker_->watch({entryTextSource(*entry_)});
    footer_ = dynamic_cast<TarvexDialogFooter*>(makeDialogFooter(footerActions()));
    // Focus is taken when the entry is mapped, as it is not yet on screen while the constructor
    // runs.
    entry_->signal_map().connect([this] { entry_->grab_focus(); });
    refresh();
  }

  Gtk::Widget& footer() { return *footer_; }
  const std::shared_ptr<DirtyTracker>& tracker() const { return tracker_; }

 private:
  // The position class, "first" or "last", selects which outer corners are rounded. A click marks
  // the tracker itself, because changing the type alters no text in the watched entry.
  Gtk::Button* segment(int icon, const std::string& label, const std::string& name, const char* position,
                       DiscountType type) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->get_style_context()->add_class("discount-segment");
    button->get_style_context()->add_class(position);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*Gtk::make_managed<IconGlyph>(icon, 16), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
    button->add(*content);
    setAccessibleName(*button, label);
    button->signal_clicked().connect([this, type] {
      tracker_->mark();
      // The value and the text stay: the field's rule applies to the next edit.
      type_ = type;
      // A fixed amount of 15 has just become 15 percent, or the reverse, without an edit, so the
      // limit, label and chips must be judged again.
      refresh();
    });
    return button;
  }

  // Runs for changes made by the editor as well as by typing; the two flags tell them apart. Typed
  // text that breaks the rule of the current type is replaced as a whole, not cut back to its last
  // accepted form.
  void onEdited() {
    if (filtering_) return;
    const std::string text = entry_->get_text();
    if (!text.empty() && !discountTextAccepted(type_, text) && !showingPreset_) {
      // The set_text below emits the changed signal again; this flag ends that inner call at once,
      // and the outer call finishes the work.
      filtering_ = true;
      entry_->set_text("");
      filtering_ = false;
    }
    // Read from the entry again, since the rejection above may have replaced the text copied
    // earlier.
    if (!showingPreset_) value_ = discountValueOfText(entry_->get_text());
    refresh();
  }

  // The list is made anew at each refresh because the disabled state is a plain value, fixed when
  // the list is built. Cancel captures its own copy of the dialog handle, while apply goes through
  // this body.
  std::vector<TarvexDialogAction> footerActions() {
    const auto l10n = currentL10n();
    return {cancelDialogAction([dialog = dialog_] { dialog.close(); }, "discount-cancel"),
            TarvexDialogAction{.label = std::string(l10n->sAplicar()),
                               .onPressed = [this] { onApply(); },
                               .kind = TarvexDialogActionKind::primary,
                               .icon = IconCodes::check,
                               .disabled = discountExceedsLimit(type_, value_),
                               .name = "discount-apply"}};
  }

  void onApply() {
    // The disabled button shows the same limit, but the test here holds however this method is
    // reached.
    if (discountExceedsLimit(type_, value_)) return;
    // A value of zero never reaches the callback, yet the dialog still closes with true.
    if (value_ > 0 && apply_) apply_(type_, value_);
    // Reset before closing, so that the guard's question no longer finds these edits pending.
    tracker_->reset();
    dialog_.close(true);
  }

  // Only reads type_ and value_, so it can follow any change and run twice in a row. Adding a
  // style class already present, or removing an absent one, has no effect in GTK.
  void refresh() {
    const auto l10n = currentL10n();
    const bool percentage = type_ == DiscountType::percentage;
    for (auto [button, on] : {std::pair{percentage_, percentage}, std::pair{fixed_, !percentage}}) {
      if (on) {
        button->get_style_context()->add_class("selected");
      } else {
        button->get_style_context()->remove_class("selected");
      }
    }
    const std::string fieldName(percentage ? l10n->sPorcentajeSimbolo() : l10n->sMontoFijo());
    fieldLabel_->set_text(fieldName);
    setAccessibleName(*entry_, fieldName);
    const bool exceeds = discountExceedsLimit(type_, value_);
    error_->set_visible(exceeds);
    if (exceeds) {
      entry_->get_style_context()->add_class("error");
    } else {
      entry_->get_style_context()->remove_class("error");
    }
    presets_->set_visible(percentage);
    for (auto& [preset, chip] : presetChips_) {
      // Chips follow the value, not the click: typing a preset's number lights its chip too, while
      // 12.5 lights none, as presets are whole numbers.
      if (percentage && value_ == preset) {
        chip->get_style_context()->add_class("selected");
      } else {
        chip->get_style_context()->remove_class("selected");
      }
    }
    if (footer_ != nullptr) footer_->setActions(footerActions());
  }

  DiscountType type_;
  double value_;
  std::function<void(DiscountType, double)> apply_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<DirtyTracker> tracker_ = std::make_shared<DirtyTracker>();
  Gtk::Button* percentage_ = nullptr;
  Gtk::Button* fixed_ = nullptr;
  Gtk::Label* fieldLabel_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Label* error_ = nullptr;
  WrapRow* presets_ = nullptr;
  std::vector<std::pair<int, Gtk::Button*>> presetChips_;
  TarvexDialogFooter* footer_ = nullptr;
  bool filtering_ = false;
  bool showingPreset_ = false;
};

}  // namespace

// Without a type the editor opens on percentage. The builder moves the callback into the body, so
// it can serve one run only. The dialog's own result is ignored, since the discount travels
// through the callback.
void showDiscountEditDialog(Gtk::Widget& context, std::optional<DiscountType> type,
                            std::function<void(DiscountType, double)> apply, double value) {
  const std::string title(currentL10n()->sDescuento());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<CartDiscountEditorBody>(type.value_or(DiscountType::percentage), value,
                                                           std::move(apply), dialog);
    // Held weakly, so the guard does not prolong the tracker's life; once the tracker is gone, the
    // guard is told that nothing is unsaved.
    std::weak_ptr<DirtyTracker> tracker = body->tracker();
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [tracker] {
          auto held = tracker.lock();
          return held && held->isDirty();
        },
        *body);
    return makeResponsiveDialog(title, std::nullopt, *guard, &body->footer(), DialogSize::small, true);
  });
}

}  // namespace tarvex
