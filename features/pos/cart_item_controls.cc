// SPDX-License-Identifier: MIT
#include "features/pos/cart_item_controls.h"

#include <glibmm/main.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_send_strategy_choice.h"

namespace tarvex {
namespace {

// Gives a cart line two controls: a drop-down for when it is sent to its area, and a row that
// opens an editor for its note. Both work on the copy of the line they were built with, so a
// changed line needs new controls. A choice passes through onChanged and decideSendStrategy to the
// action, and a refusal puts the stored choice back. A note is trimmed and handed to its action
// without waiting for the result. Tasks and callbacks can outlast the widgets, so they carry a
// liveness token or their own copies.
const ComponentCss cartItemControlsCss("cart-item-controls", R"(
.cart-strategy-icon { color: @on_surface_variant; }
.cart-strategy-muted { color: @text_secondary; }
.cart-strategy-title { font-weight: 600; color: @text_primary; }
.cart-strategy-lock { color: @outline; }
.cart-note-badge { background-color: alpha(@secondary_container, 0.8); border-radius: 10px; color: @on_secondary_container; }
.cart-note-badge.sent { background-color: alpha(@secondary_container, 0.45); }
.cart-note-caption { color: @text_secondary; font-size: 12px; }
.cart-note-text { font-style: italic; font-weight: 500; color: @text_primary; }
.cart-note-hint { color: @text_secondary; }
.cart-note-action { color: @primary; }
.cart-note-field-label { color: @on_surface_variant; font-size: 12px; }
.cart-note-field { border: 1px solid @outline; border-radius: 8px; padding: 8px; }
.cart-note-field-hint { color: @text_secondary; padding: 9px; }
)");

// A null cssClass adds no class. The text is aligned to the left, as GTK centres labels by
// default.
Gtk::Label* cartControlLabel(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (cssClass != nullptr) label->get_style_context()->add_class(cssClass);
  return label;
}

// Strips white space from both ends; text of white space alone gives an empty string. For "  no
// salt " first is 2 and last is 8, so 8 - 2 + 1 = 7 characters remain: "no salt". The searched
// characters are all ASCII, so a UTF-8 character is never cut in half.
std::string trimmedCartNote(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Turns a Task<bool> into a Task<void> for spawn and drops the answer. The task is taken by value,
// so the coroutine owns it until it finishes.
Task<void> ignoreCartNoteResult(Task<bool> saving) { co_await std::move(saving); }

}  // namespace

// ---- Fire timing ------------------------------------------------------------------------------

CartItemSendStrategy::CartItemSendStrategy(ProviderContainer& container, std::string namePrefix, CartItemViewModel line,
                                           CartInstanceViewModel cart,
                                           std::optional<std::vector<ComandaWithItems>> comandas,
                                           CartPanelActions actions)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      container_(container),
      line_(std::move(line)),
      cart_(std::move(cart)),
      actions_(std::move(actions)) {
  const auto l10n = currentL10n();
  auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::restaurant, 18);
  icon->get_style_context()->add_class("cart-strategy-icon");
  pack_start(*icon, Gtk::PACK_SHRINK);
  // A line without an area has nothing to choose: it gets a plain text and the constructor ends
  // here, leaving choices_ null, which resetChoice has to allow for.
  if (!cartLineHasArea(line_)) {
    auto* none = cartControlLabel(std::string(l10n->sNoMarcha()), "cart-strategy-muted");
    none->set_name(namePrefix + "-no-rush");
    pack_start(*none, Gtk::PACK_SHRINK);
    return;
  }
  pack_start(*cartControlLabel(std::string(l10n->sMarcha()), "cart-strategy-title"), Gtk::PACK_SHRINK);
  choices_ = Gtk::make_managed<Gtk::ComboBoxText>();
  choices_->set_name(namePrefix + "-strategy");
  // Each option's value becomes the entry's id, which resetChoice selects by and onChanged reads
  // back; the label is only for display.
  for (const SendStrategyOption& option : sendStrategyOptions(line_, cart_)) choices_->append(option.value, option.label);
  // Lets a long entry shorten with an ellipsis instead of widening the whole row. The cast gives
  // null for another kind of cell, which is then left as it is.
  if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(choices_->get_first_cell())) {
    cell->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  pack_start(*choices_, Gtk::PACK_EXPAND_WIDGET);
  // Judged once, from the kitchen orders given to the constructor; a lock that comes later needs a
  // new control.
  const bool locked = sendStrategyLocked(line_, comandas);
  choices_->set_sensitive(!locked);
  if (locked) {
    auto* lock = Gtk::make_managed<IconGlyph>(IconCodes::lock, 18);
    lock->set_name(namePrefix + "-strategy-lock");
    lock->set_tooltip_text(std::string(l10n->sNoSePuedeModificarUnProductoYa()));
    lock->get_style_context()->add_class("cart-strategy-lock");
    pack_start(*lock, Gtk::PACK_SHRINK);
  }
  // The stored choice is selected before the handler is connected, so building the control does
  // not count as a change by the user.
  resetChoice();
  choices_->signal_changed().connect(sigc::mem_fun(*this, &CartItemSendStrategy::onChanged));
}

// Tells the tokens held by pending idle callbacks and change tasks that the widget is gone, so
// they leave its members alone.
CartItemSendStrategy::~CartItemSendStrategy() { WidgetLiveness(*this).end(); }

// Selecting an entry emits the combo's changed signal before the call returns. showing_ is set
// around it so that onChanged ignores the signal and does not send the stored strategy back as a
// new request.
void CartItemSendStrategy::resetChoice() {
  if (choices_ == nullptr) return;
  showing_ = true;
  // A value that matches no entry (a parent that left the cart) selects nothing.
  if (!choices_->set_active_id(sendStrategyValueOf(line_))) choices_->set_active(-1);
  showing_ = false;
}

// Ends in one of three ways: a missing parent product notifies the user and restores the old
// choice, a decision without a request does nothing, and a request starts the change task.
void CartItemSendStrategy::onChanged() {
  if (showing_) return;
  const std::string value = choices_->get_active_id();
  const SendStrategyDecision decision = decideSendStrategy(value, cart_);
  if (decision.parentMissing) {
    container_.read(notificationProvider.notifier())
        ->notify(AppException::custom(std::string(currentL10n()->sElProductoDelQueDependeDebeEstarEn())));
    // Counted at once, although the selection itself goes back only when the main loop is idle.
    ++resetCount_;
    // Not inside the combo's own signal.
    const WidgetLiveness alive(*this);
    // The token is tested before this is used, because the line may be removed before the callback
    // runs.
    Glib::signal_idle().connect_once([alive, this] {
      if (alive.alive()) resetChoice();
    });
    return;
  }
  if (!decision.request) return;
  spawn(change(WidgetLiveness(*this), this, actions_, line_, decision.request->strategy, decision.request->dependsOn));
}

// Static, with every argument taken by value, so the coroutine's frame keeps what it needs while
// it waits even if the widget is destroyed. self may be touched only after the liveness test that
// follows the wait.
Task<void> CartItemSendStrategy::change(WidgetLiveness alive, CartItemSendStrategy* self, CartPanelActions actions,
                                        CartItemViewModel line, SendStrategy strategy,
                                        std::optional<ProductViewModel> dependsOn) {
  // Stays false when there is no action, so the drop-down returns to the stored strategy just as
  // after a refusal.
  bool changed = false;
  if (actions.setSendStrategy) {
    auto changing = actions.setSendStrategy(std::move(line), strategy, std::move(dependsOn));
    changed = co_await std::move(changing);
  }
  if (changed) co_return;
  if (!alive.alive()) co_return;
  ++self->resetCount_;
  self->resetChoice();
}

// ---- Note ----------------------------------------------------------------------------------

CartItemNotes::CartItemNotes(std::string namePrefix, CartItemViewModel line, CartPanelActions actions)
    : line_(std::move(line)), actions_(std::move(actions)) {
  set_name(namePrefix + "-note");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  const auto l10n = currentL10n();
  const bool sent = line_.isSent();
  const bool hasNotes = cartLineHasNotes(line_);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  // The sent state wins: a sent line shows the lock whether or not it has a note. Otherwise the
  // icon tells editing a note from adding one.
  auto* badge = Gtk::make_managed<IconGlyph>(sent ? IconCodes::lock : hasNotes ? IconCodes::editNote : IconCodes::noteAdd, 18);
  badge->set_size_request(34, 34);
  badge->get_style_context()->add_class("cart-note-badge");
  if (sent) badge->get_style_context()->add_class("sent");
  row->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*cartControlLabel(std::string(l10n->sNota()), "cart-note-caption"), Gtk::PACK_SHRINK);
  // The dereference relies on cartLineHasNotes being true only when notes holds a value.
  auto* text = cartControlLabel(hasNotes ? trimmedCartNote(*line_.notes) : std::string(l10n->sAgregarNota()),
                                hasNotes ? "cart-note-text" : "cart-note-hint");
  text->set_name(namePrefix + "-note-text");
  text->set_line_wrap(true);
  // The line limit takes effect only on a label that both wraps and ellipsizes, so the three
  // settings belong together.
  text->set_lines(2);
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*text, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (!sent) {
    auto* action = Gtk::make_managed<IconGlyph>(hasNotes ? IconCodes::edit : IconCodes::add, 18);
    action->get_style_context()->add_class("cart-note-action");
    row->pack_start(*action, Gtk::PACK_SHRINK);
  } else {
    set_tooltip_text(std::string(l10n->sNoSePuedeModificarUnProductoYa()));
  }
  add(*row);
}

// The row takes its presses, so that the swipe around the line does not see them.
bool CartItemNotes::on_button_press_event(GdkEventButton* event) { return event->button == 1; }

// A primary release is consumed on a sent line too, so tapping a locked row opens nothing and goes
// no further.
bool CartItemNotes::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  if (!line_.isSent()) showCartNoteEditor(*this, line_, actions_);
  return true;
}

namespace {

// The editor's field, its starting text and whether it was saved.
struct CartNoteEditorState {
  // The note as stored, untrimmed; the text is compared with it to find unsaved changes.
  std::string startText;
  bool saved = false;
  Glib::RefPtr<Gtk::TextBuffer> buffer;
  // Until cartNoteField has set the buffer this gives the starting text, so nothing counts as
  // changed yet.
  std::string text() const { return buffer ? std::string(buffer->get_text()) : startText; }
};

// Also stores the view's buffer in the state, which is how the guard and the save button read what
// was typed.
Gtk::Widget* cartNoteField(const std::shared_ptr<CartNoteEditorState>& state) {
  const auto l10n = currentL10n();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*cartControlLabel(std::string(l10n->sNota()), "cart-note-field-label"), Gtk::PACK_SHRINK);
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* view = Gtk::make_managed<Gtk::TextView>();
  view->set_name("cart-note-field");
  view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Tab moves the focus on to the buttons instead of typing a tab into the note.
  view->set_accepts_tab(false);
  view->get_style_context()->add_class("cart-note-field");
  state->buffer = view->get_buffer();
  state->buffer->set_text(state->startText);
  // Two lines tall.
  view->set_size_request(-1, 2 * 20 + 16);
  overlay->add(*view);
  auto* hint = cartControlLabel(std::string(l10n->sEjMasTostadaSinPimienta()), "cart-note-field-hint");
  hint->set_name("cart-note-hint");
  hint->set_valign(Gtk::ALIGN_START);
  // Keeps show_all from laying the hint over an existing note.
  hint->set_no_show_all(true);
  hint->set_visible(state->startText.empty());
  overlay->add_overlay(*hint);
  // Clicks on the hint reach the text view beneath it.
  overlay->set_overlay_pass_through(*hint, true);
  // The state owns the buffer and the buffer's signal owns this handler, so a strong pointer here
  // would form a cycle that is never freed.
  std::weak_ptr<CartNoteEditorState> weak = state;
  state->buffer->signal_changed().connect([weak, hint] {
    if (auto held = weak.lock()) hint->set_visible(held->text().empty());
  });
  view->signal_map().connect([view] { view->grab_focus(); });
  box->pack_start(*overlay, Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

// Returns while the dialog is still open, so the handlers inside hold copies of the line and the
// actions and share the state through its pointer.
void showCartNoteEditor(Gtk::Widget& context, CartItemViewModel line, CartPanelActions actions) {
  const auto l10n = currentL10n();
  auto state = std::make_shared<CartNoteEditorState>();
  state->startText = line.notes.value_or("");
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    // Compares the exact text: even one added space counts as a change, and typing the original
    // text back clears it.
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [state] { return !state->saved && state->text() != state->startText; }, *cartNoteField(state));
    auto* footer = makeDialogFooter(
        {cancelDialogAction([dialog] { dialog.close(); }, "cart-note-cancel"),
         TarvexDialogAction{.label = std::string(l10n->commonSave()),
                            .onPressed =
                                [dialog, state, line, actions] {
                                  // A blank text is sent as no note at all, which is how a note is
                                  // removed: "   " gives nullopt, while " no onion " gives "no
                                  // onion".
                                  const std::string trimmed = trimmedCartNote(state->text());
                                  std::optional<std::string> notes =
                                      trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
                                  if (actions.setNotes) spawn(ignoreCartNoteResult(actions.setNotes(line, notes)));
                                  // Set before closing, so the guard no longer treats the edited
                                  // text as unsaved.
                                  state->saved = true;
                                  dialog.close(true);
                                },
                            .kind = TarvexDialogActionKind::primary,
                            .icon = IconCodes::save,
                            .name = "cart-note-save"}});
    return makeResponsiveDialog(std::string(l10n->sEditarNota()), std::nullopt, *guard, footer, DialogSize::small, true);
  });
}

}  // namespace tarvex
