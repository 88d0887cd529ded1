// SPDX-License-Identifier: MIT
#include "features/pos/sales_cart_tabs.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/accessible_name.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/margins.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/sales_screen_rules.h"

namespace tarvex {
namespace {

// Builds a scrolling row of cart tabs and turns clicks on it into the callbacks given at
// construction. setState keeps the newest state and rebuilds the row only when a tab's id, name or
// highlight differs. Click handlers remember an index and look the cart up in that stored state,
// so they work on its present lines. Removing and adding each pass through a dialog first. Nothing
// here changes a cart: the row follows once the owner hands the resulting state back through
// setState.
const ComponentCss salesCartTabsCss("sales-cart-tabs", R"(
.sales-tab { border-radius: 16px; padding: 2px 6px 2px 12px; background-color: @surface_container_high;
             border: 1px solid @outline_variant; }
.sales-tab label { color: @on_surface_variant; }
.sales-tab.active { background-color: @primary_container; border-color: @primary_container; }
.sales-tab.active label { color: @on_primary_container; }
.sales-tab button { min-height: 24px; min-width: 24px; padding: 0; background: none; border: none; box-shadow: none; }
.sales-tab-delete label { color: @error; }
.sales-tab.active .sales-tab-delete label { color: @on_primary_container; }
.sales-tab-add { border-radius: 16px; min-height: 32px; min-width: 32px; padding: 0; }
.sales-tab-add label { color: @primary; }
)");

}  // namespace

SalesCartTabs::SalesCartTabs(SalesCartTabActions actions) : actions_(std::move(actions)) {
  set_name("sales-tabs");
  // The row scrolls sideways when the tabs need more width than there is. It never scrolls
  // vertically, so the natural height of the tabs is passed on to the parent instead.
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  set_propagate_natural_height(true);
  row_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  setMargins(*row_, {.start = 12, .end = 12, .top = 8, .bottom = 8});
  add(*row_);
}

namespace {

// What the tabs show of the carts: a line change (a tap) leaves it as it is.
std::vector<std::string> shownTabs(const CartStateViewModel& state) {
  // One string per tab, in order, so comparing two results notices an added, removed, renamed,
  // reordered or newly active cart. With carts a "Mesa 1" and b "Mesa 2" and index 1 active, the
  // result is "a\nMesa 1" and "b\nMesa 2\n*".
  std::vector<std::string> shown;
  for (std::size_t index = 0; index < state.instances.size(); ++index) {
    const CartInstanceViewModel& instance = state.instances[index];
    shown.push_back(instance.id + '\n' + instance.displayName() +
                    (static_cast<std::int64_t>(index) == state.activeInstanceIndex ? "\n*" : ""));
  }
  return shown;
}

}  // namespace

// The comparison has to come before state_ is overwritten. built_ makes the first call build the
// row even when the new state shows the same as the initial state_, for example no carts at all;
// without it the add button would be missing.
void SalesCartTabs::setState(const CartStateViewModel& state) {
  const bool same = built_ && shownTabs(state) == shownTabs(state_);
  // Stored even when the row stays as it is, because the click handlers read the cart from state_.
  state_ = state;
  if (same) return;
  built_ = true;
  rebuild();
}

// Returns a copy, so a callback may lead to another setState, which replaces state_, without
// losing the cart it was given. An index past the end gives nothing.
std::optional<CartInstanceViewModel> SalesCartTabs::instanceAt(std::size_t index) const {
  if (index >= state_.instances.size()) return std::nullopt;
  return state_.instances[index];
}

// Throws away the whole row, the add button included, and makes it again from state_. The indexes
// captured below stay right because a change in the number or order of carts comes through here.
void SalesCartTabs::rebuild() {
  clearChildren(*row_);
  const auto l10n = currentL10n();
  for (std::size_t index = 0; index < state_.instances.size(); ++index) {
    const CartInstanceViewModel instance = state_.instances[index];
    // The active index is signed, so the loop index is cast for the comparison. A negative or too
    // large active index matches no tab, and none is highlighted.
    const bool isActive = static_cast<std::int64_t>(index) == state_.activeInstanceIndex;
    auto* tab = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    tab->get_style_context()->add_class("sales-tab");
    if (isActive) tab->get_style_context()->add_class("active");
    auto* press = Gtk::make_managed<Gtk::Button>();
    press->set_name("sales-tab-" + std::to_string(index));
    press->set_relief(Gtk::RELIEF_NONE);
    auto* label = Gtk::make_managed<Gtk::Label>(instance.displayName());
    label->set_name("sales-tab-label-" + std::to_string(index));
    press->add(*label);
    press->set_tooltip_text(cartTabTooltip(instance));
    // The cart as it is at the click: the tabs outlive changes of its lines.
    press->signal_clicked().connect([this, index] {
      if (const auto current = instanceAt(index); current && actions_.onSwitch) actions_.onSwitch(*current);
    });
    tab->pack_start(*press, Gtk::PACK_SHRINK);
    if (!instance.id.empty()) {
      auto* remove = Gtk::make_managed<Gtk::Button>();
      remove->set_name("sales-tab-delete-" + std::to_string(index));
      remove->get_style_context()->add_class("sales-tab-delete");
      remove->add(*Gtk::make_managed<IconGlyph>(IconCodes::close, 16));
      remove->set_tooltip_text("Eliminar instancia");
      setAccessibleName(*remove, "Eliminar instancia");
      remove->signal_clicked().connect([this, index] {
        if (const auto current = instanceAt(index)) confirmRemove(*current);
      });
      tab->pack_start(*remove, Gtk::PACK_SHRINK);
    }
    row_->pack_start(*tab, Gtk::PACK_SHRINK);
  }
  auto* add = Gtk::make_managed<Gtk::Button>();
  add->set_name("sales-tab-add");
  add->get_style_context()->add_class("sales-tab-add");
  add->add(*Gtk::make_managed<IconGlyph>(IconCodes::add, 20));
  add->set_tooltip_text(std::string(l10n->sAgregarInstancia()));
  setAccessibleName(*add, std::string(l10n->sAgregarInstancia()));
  add->signal_clicked().connect([this] { askNewCart(); });
  row_->pack_start(*add, Gtk::PACK_SHRINK);
  // Widgets made here start hidden, and a show_all() run earlier by the screen did not reach them.
  row_->show_all();
}

// Asks before removing. The callback and the cart are copied into the dialog's handler, which
// therefore does not need this row to exist when the user answers.
void SalesCartTabs::confirmRemove(const CartInstanceViewModel& instance) {
  const auto l10n = currentL10n();
  auto onRemove = actions_.onRemove;
  showBinaryDialog(*this, BinaryDialogOptions{
                              .title = std::string(l10n->sEliminarInstancia()),
                              .message = std::string(l10n->sEstasSeguroDeEliminarLaInstancia()),
                              .onPositive =
                                  [onRemove, instance](const DialogHandle<bool>& dialog) {
                                    // The dialog is closed before the callback runs, so whatever
                                    // the removal sets off does not happen underneath it.
                                    dialog.close(true);
                                    if (onRemove) onRemove(instance);
                                  },
                              .isDestructive = true,
                              .negativeButton = std::string(l10n->commonCancel()),
                              .positiveButton = std::string(l10n->commonDelete()),
                          });
}

// Opens the dialog that names a new cart. Enter in the field and the create button share one
// handler, so both apply the same checks.
void SalesCartTabs::askNewCart() {
  const auto l10n = currentL10n();
  // The field and its tracker are made afresh for each opening.
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_name("sales-new-tab-name");
  entry->set_placeholder_text(std::string(l10n->sNombreEjMesa2()));
  // Shared by the create handler and the unsaved-changes guard, both of which are still needed
  // after this method has returned.
  auto tracker = std::make_shared<DirtyTracker>();
  tracker->watch({entryTextSource(*entry)});
  // Copied so that the dialog's handlers do not reach through this row.
  auto onAdd = actions_.onAdd;
  const auto create = [entry, tracker, onAdd](const DialogHandle<bool>& dialog) {
    const auto messages = currentL10n();
    const std::string typed = entry->get_text();
    // A name that fails the check leaves the dialog open with the typed text in place. The message
    // is anchored to the entry and gives the limit that was missed, 2 characters at least or 30 at
    // most.
    if (const auto problem = checkCartName(typed)) {
      showTarvexSnackbar(*entry,
                         std::string(*problem == CartNameProblem::tooShort
                                         ? messages->sElNombreDebeTenerAlMenos2Caracteres()
                                         : messages->sElNombreNoPuedeExceder30Caracteres()),
                         SnackbarVariant::error);
      return;
    }
    const std::string name = trimmedCartName(typed);
    // Reset before closing, so that the guard, which asks isDirty(), does not take the accepted
    // name for unsaved input.
    tracker->reset();
    dialog.close(true);
    if (onAdd) onAdd(name);
  };
  auto ignored = showResponsiveDialog<bool>(
      *this, std::string(l10n->sNuevaInstancia()),
      [entry, tracker, create](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        entry->signal_activate().connect([create, dialog] { create(dialog); });
        auto* guard = Gtk::make_managed<UnsavedChangesGuard>([tracker] { return tracker->isDirty(); }, *entry);
        // Focus is taken when the entry is mapped; at this point it is not yet part of a shown
        // window.
        entry->signal_map().connect([entry] { entry->grab_focus(); });
        return guard;
      },
      std::nullopt,
      [create](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto messages = currentL10n();
        // Cancel closes without a value and leaves the tracker alone, so a typed name still counts
        // as unsaved.
        return makeDialogFooter({cancelDialogAction([dialog] { dialog.close(); }, "sales-new-tab-cancel"),
                                 TarvexDialogAction{.label = std::string(messages->commonCreate()),
                                                    .onPressed = [create, dialog] { create(dialog); },
                                                    .kind = TarvexDialogActionKind::primary,
                                                    .icon = IconCodes::add,
                                                    .name = "sales-new-tab-create"}});
      });
}

}  // namespace tarvex
