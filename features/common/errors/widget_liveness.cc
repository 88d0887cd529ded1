// SPDX-License-Identifier: MIT
#include "features/common/errors/widget_liveness.h"

#include <gtkmm/widget.h>

#include "features/common/overlay/root_overlay.h"

namespace tarvex {

// Cleared when the widget is destroyed (the C++ object goes then, even when
// the GObject lives on a little) or, failing that, finalized.
struct WidgetLiveness::Watch {
  explicit Watch(Gtk::Widget& widget) : widget(&widget), object(G_OBJECT(widget.gobj())) {
    g_object_weak_ref(object, &Watch::finalized, this);
    destroyHandler = g_signal_connect(object, "destroy", G_CALLBACK(&Watch::destroyed), this);
  }
  ~Watch() {
    if (object == nullptr) return;
    g_signal_handler_disconnect(object, destroyHandler);
    g_object_weak_unref(object, &Watch::finalized, this);
  }
  static void destroyed(GtkWidget*, gpointer data) { static_cast<Watch*>(data)->widget = nullptr; }
  static void finalized(gpointer data, GObject*) {
    auto* watch = static_cast<Watch*>(data);
    watch->widget = nullptr;
    watch->object = nullptr;
  }
  Gtk::Widget* widget;
  GObject* object;
  gulong destroyHandler = 0;
};

WidgetLiveness::WidgetLiveness(Gtk::Widget& widget) : watch_(std::make_shared<Watch>(widget)) {}

Gtk::Widget* WidgetLiveness::mounted() const {
  if (watch_->widget == nullptr) return nullptr;
  return RootOverlay::of(*watch_->widget) != nullptr ? watch_->widget : nullptr;
}

}  // namespace tarvex
