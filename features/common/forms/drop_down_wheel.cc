// SPDX-License-Identifier: MIT
#include "features/common/forms/drop_down_wheel.h"

#include <gtk/gtk.h>

namespace tarvex {
namespace {

gboolean (*toolkitComboScroll)(GtkWidget*, GdkEventScroll*) = nullptr;

bool focusIsWithin(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(toplevel)) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// Unfocused: the event goes on to the parents (the scrolled page).
gboolean comboScroll(GtkWidget* widget, GdkEventScroll* event) {
  if (!focusIsWithin(widget)) return FALSE;
  return toolkitComboScroll != nullptr ? toolkitComboScroll(widget, event) : FALSE;
}

}  // namespace

void installDropDownWheelRule() {
  // The class stays referenced for the process: the rule lives as long.
  auto* comboClass = GTK_WIDGET_CLASS(g_type_class_ref(GTK_TYPE_COMBO_BOX));
  if (comboClass->scroll_event == comboScroll) return;
  toolkitComboScroll = comboClass->scroll_event;
  comboClass->scroll_event = comboScroll;
}

}  // namespace tarvex
