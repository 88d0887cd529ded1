// SPDX-License-Identifier: MIT
#include "features/common/table/record_row_actions.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include "core/l10n/app_localizations.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Offers a record's actions in two forms: a dialog of buttons and a pop-up menu at the pointer.
// Both pick their entries from one RecordRowActions, with the administrator flag deciding whether
// edit, toggle and delete are listed. A chosen entry goes through runLater(), so its callback runs
// from the main loop after the click has been handled. The style rule here colours the entries
// marked destructive in either form.
const ComponentCss recordRowActionsCss("record_row_actions", R"(
.record-action-destructive, .record-action-destructive label, .record-action-destructive .tarvex-icon { color: @error; }
)");

Gtk::Button* sheetEntry(int icon, const std::string& text, const std::string& name, bool destructive) {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  content->pack_start(*Gtk::make_managed<IconGlyph>(icon, 20), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  content->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*content);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_name(name);
  // The class sits on the button; the style rule reaches the label and icon inside it through its
  // descendant selectors.
  if (destructive) button->get_style_context()->add_class("record-action-destructive");
  return button;
}

// After the sheet or menu is gone, so what it opens stands on its own.
void runLater(const std::function<void()>& action) {
  // An empty action queues nothing, so its entry merely closes the sheet or menu. The idle call
  // keeps its own copy of the action, which may outlast the widget that held it.
  if (action) Glib::signal_idle().connect_once(action);
}

}  // namespace

void showRecordActionSheet(Gtk::Widget& context, RecordRowActions actions) {
  const auto l10n = currentL10n();
  // The dialog's result is not used: a choice is reported through the entry's own callback.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    list->set_name("row-action-sheet");
    auto add = [&](int icon, std::string_view text, const char* name, bool destructive, std::function<void()> run) {
      auto* entry = sheetEntry(icon, std::string(text), name, destructive);
      // Handle and callback are captured by value, since the click comes after this builder has
      // returned.
      entry->signal_clicked().connect([dialog, run] {
        dialog.close();
        runLater(run);
      });
      list->pack_start(*entry, Gtk::PACK_SHRINK);
    };
    add(IconCodes::visibility, l10n->sVerDetalle(), "row-action-view", false, actions.view);
    if (actions.administrator) {
      // Edit and toggle are listed only when given, while delete is listed for every
      // administrator, even with an empty `remove`.
      if (actions.edit) add(IconCodes::edit, l10n->commonEdit(), "row-action-edit", false, actions.edit);
      if (actions.toggle) add(actions.toggle->icon, actions.toggle->label, "row-action-toggle", false, actions.toggle->run);
      add(IconCodes::deleteOutline, l10n->commonDelete(), "row-action-delete", true, actions.remove);
    }
    list->show_all();
    return makeResponsiveDialog(std::string(l10n->sAcciones()), std::nullopt, *list, nullptr, DialogSize::small, true);
  });
}

void showRecordActionMenu(Gtk::Widget& context, RecordRowActions actions) {
  // Leaves before the menu is allocated, so there is nothing to free.
  if (!actions.administrator && !actions.viewInMenu) return;
  const auto l10n = currentL10n();
  // Owned here, not by the widget it is attached to: freed once it closes.
  auto* menu = new Gtk::Menu();
  // The delete waits for an idle call because the menu is still emitting its own signal here, and
  // GTK hides a menu before it activates the chosen item. Deleting at once would destroy that item
  // before its callback was queued.
  menu->signal_hide().connect([menu] { Glib::signal_idle().connect_once([menu] { delete menu; }); });
  auto add = [menu](std::string_view text, const char* name, bool destructive, std::function<void()> run) {
    auto* item = Gtk::make_managed<Gtk::MenuItem>(std::string(text));
    item->set_name(name);
    if (destructive) item->get_style_context()->add_class("record-action-destructive");
    // Holds a copy of the callback, so the queued action does not depend on the menu, which may be
    // deleted first.
    item->signal_activate().connect([run] { runLater(run); });
    menu->append(*item);
  };
  if (actions.administrator) {
    if (actions.edit) add(l10n->commonEdit(), "row-menu-edit", false, actions.edit);
    if (actions.toggle) add(actions.toggle->label, "row-menu-toggle", false, actions.toggle->run);
    add(l10n->commonDelete(), "row-menu-delete", true, actions.remove);
  } else {
    // Reached only with viewInMenu set, as the check at the top has returned otherwise. An
    // administrator's menu has no view entry.
    add(l10n->sVerDetalle(), "row-menu-view", false, actions.view);
  }
  menu->attach_to_widget(context);
  menu->show_all();
  // With no event passed, GTK takes the current one for the position, so this should be called
  // from the click's handler.
  menu->popup_at_pointer(nullptr);
}

}  // namespace tarvex
