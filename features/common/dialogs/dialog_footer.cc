// SPDX-License-Identifier: MIT
#include "features/common/dialogs/dialog_footer.h"

#include <gtkmm/label.h>

#include "features/common/dialogs/responsive_dialog.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/overlay/root_overlay.h"
#include "presentation/dialogs/footer_layout.h"
#include "presentation/layout/breakpoints.h"

namespace tarvex {
namespace {

// Builds a dialog's button row from a list of actions and lets other code reach its default
// action. Setting the actions names and orders them, then rebuilds the row; ordered_ holds the
// state, and a button is matched to its action by widget name. A size allocation that finds the
// window in another width class queues a rebuild for the next idle. The free functions search the
// widget tree for the footer, so focus and Enter arrive at the same default action.
Gtk::Label* findLabel(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label != nullptr && widget.get_name() == "kit-button-label")
    return label;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Label* found = findLabel(*child))
        return found;
    }
  }
  return nullptr;
}

// Depth first in child order, so the first footer met wins when there are several.
TarvexDialogFooter* findFooter(Gtk::Widget& widget) {
  if (auto* footer = dynamic_cast<TarvexDialogFooter*>(&widget)) return footer;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (TarvexDialogFooter* found = findFooter(*child)) return found;
    }
  }
  return nullptr;
}

// The button of an action's kind: primary, ghost or delete, all medium.
KitButton* makeActionButton(const TarvexDialogAction& action, bool iconOnly) {
  // An icon-only button is built with an empty label; the action's text still reaches the user
  // through the tooltip and the accessible name set below.
  const std::string label = iconOnly ? std::string() : action.label;
  std::function<void()> onPressed = action.onPressed;
  KitButton* button = nullptr;
  switch (action.kind) {
    case TarvexDialogActionKind::primary:
      button = Gtk::make_managed<TarvexPrimaryButton>(
          TarvexButtonOptions{.loading = action.loading, .disabled = action.disabled, .icon = action.icon, .label = label},
          onPressed);
      break;
    case TarvexDialogActionKind::secondary:
      button = Gtk::make_managed<KitButton>(KitButtonOptions{.variant = KitButtonVariant::ghost,
                                                             .loading = action.loading,
                                                             .disabled = action.disabled,
                                                             .icon = action.icon,
                                                             .label = label},
                                            onPressed);
      break;
    case TarvexDialogActionKind::destructive:
      button = Gtk::make_managed<TarvexDeleteButton>(
          TarvexButtonOptions{.loading = action.loading, .disabled = action.disabled, .icon = action.icon, .label = label},
          onPressed);
      break;
  }
  button->set_name(action.name);
  if (iconOnly)
    button->set_tooltip_text(action.label);
  setAccessibleName(*button, action.label);
  // The search may find no label, so the result is checked. Ellipsizing lets a long label shrink
  // below its natural width instead of widening the row.
  if (Gtk::Label* text = findLabel(*button)) {
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_single_line_mode(true);
  }
  return button;
}

}  // namespace

TarvexDialogFooter::TarvexDialogFooter(std::vector<TarvexDialogAction> actions, bool isDestructive)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), isDestructive_(isDestructive) {
  set_name("dialog-footer");
  set_halign(Gtk::ALIGN_END);
  signal_size_allocate().connect(sigc::mem_fun(*this, &TarvexDialogFooter::onAllocated), false);
  setActions(std::move(actions));
}

void TarvexDialogFooter::setActions(std::vector<TarvexDialogAction> actions) {
  // Names are filled in before ordering, from the position in the caller's list: an unnamed second
  // action is "dialog-action-1" wherever it ends up in the row. Later lookups need a name to find
  // the button.
  for (std::size_t index = 0; index < actions.size(); ++index) {
    if (actions[index].name.empty())
      actions[index].name = "dialog-action-" + std::to_string(index);
  }
  ordered_ = orderFooterActions(actions, isDestructive_);
  rebuild();
}

void TarvexDialogFooter::setActionDisabled(const std::string& name, bool disabled) {
  // The stored action changes along with the button, so activateDefault and a later rebuild see
  // the same flag.
  for (TarvexDialogAction& action : ordered_)
    if (action.name == name) action.disabled = disabled;
  for (Gtk::Widget* child : get_children())
    if (child->get_name() == name)
      if (auto* button = dynamic_cast<KitButton*>(child))
        button->setDisabled(disabled);
}

bool TarvexDialogFooter::activateDefault() {
  // Searches from the end, so the last primary action decides. If that one cannot be pressed the
  // search stops there and does not fall back to an earlier primary.
  for (auto action = ordered_.rbegin(); action != ordered_.rend(); ++action) {
    if (action->kind != TarvexDialogActionKind::primary) continue;
    if (action->disabled || action->loading || !action->onPressed) return false;
    // A copy: the press may replace the actions.
    const std::function<void()> press = action->onPressed;
    press();
    return true;
  }
  return false;
}

// Makes the same choice as activateDefault, then looks up the button by the action's name. The two
// conditions must stay in step, or the focused button and the action run by Enter could differ.
Gtk::Widget* TarvexDialogFooter::defaultButton() {
  for (auto action = ordered_.rbegin(); action != ordered_.rend(); ++action) {
    if (action->kind != TarvexDialogActionKind::primary) continue;
    if (action->disabled || action->loading || !action->onPressed) return nullptr;
    for (Gtk::Widget* child : get_children())
      if (child->get_name() == action->name) return child;
    return nullptr;
  }
  return nullptr;
}

Gtk::Widget* dialogDefaultButton(Gtk::Widget& dialog) {
  TarvexDialogFooter* footer = findFooter(dialog);
  return footer != nullptr ? footer->defaultButton() : nullptr;
}

bool activateDialogDefault(Gtk::Widget& from) {
  // Climbs from the widget itself to the nearest ResponsiveDialog and stops there, even when that
  // dialog has no footer, so an outer dialog is not confirmed by mistake.
  for (Gtk::Widget* ancestor = &from; ancestor != nullptr; ancestor = ancestor->get_parent()) {
    if (dynamic_cast<ResponsiveDialog*>(ancestor) != nullptr) {
      TarvexDialogFooter* footer = findFooter(*ancestor);
      return footer != nullptr && footer->activateDefault();
    }
  }
  return false;
}

void TarvexDialogFooter::rebuild() {
  clearChildren(*this);
  // Zero means no RootOverlay above the footer, as in the constructor before it has a parent; the
  // buttons then keep their labels.
  const int width = windowWidth();
  // Records the width class this row was built for. Two actions in a 500 wide window store true;
  // once the window is 900 wide, onAllocated computes false and queues a rebuild.
  iconOnlyApplied_ = ordered_.size() > 1 && width > 0 && Breakpoints::isNarrow(width);
  for (const auto& action : ordered_) {
    KitButton* button = makeActionButton(action, width > 0 && footerActionIconOnly(action, ordered_.size(), width));
    pack_start(*button, Gtk::PACK_SHRINK);
    button->show();
  }
}

int TarvexDialogFooter::windowWidth() {
  if (RootOverlay* overlay = RootOverlay::of(*this))
    return overlay->get_allocated_width();
  return 0;
}

void TarvexDialogFooter::onAllocated(Gtk::Allocation&) {
  const int width = windowWidth();
  const bool iconOnly = ordered_.size() > 1 && Breakpoints::isNarrow(width);
  // A rebuild brings another allocation, and the matching flag ends that cycle. One queued rebuild
  // is enough for several allocations, since it reads the width when it runs.
  if (iconOnly == iconOnlyApplied_ || relayout_.queued()) return;
  relayout_.queue();
}

}  // namespace tarvex
