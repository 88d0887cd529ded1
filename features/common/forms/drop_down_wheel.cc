// SPDX-License-Identifier: MIT
#include "features/common/forms/drop_down_wheel.h"

#include <gtk/gtk.h>

namespace tarvex {
namespace {

// The event goes on to the parents (the scrolled page).
gboolean comboScroll(GtkWidget*, GdkEventScroll*) { return FALSE; }

}  // namespace

void installDropDownWheelRule() {
  // The class stays referenced for the process: the rule lives as long.
  auto* comboClass = GTK_WIDGET_CLASS(g_type_class_ref(GTK_TYPE_COMBO_BOX));
  comboClass->scroll_event = comboScroll;
}

}  // namespace tarvex
