// SPDX-License-Identifier: MIT
#include "features/common/errors/widget_liveness.h"

#include <gtkmm/widget.h>

#include "features/common/overlay/root_overlay.h"

namespace tarvex {

// One per widget, kept in the widget's data until it is finalized and by
// every token. Cleared when the widget is destroyed (the C++ object goes
// then, even when the GObject lives on a little), finalized, or ended.
struct WidgetLiveness::Watch {
  explicit Watch(Gtk::Widget& widget) : widget(&widget) {}
  static void destroyed(GtkWidget*, gpointer data) { static_cast<Watch*>(data)->widget = nullptr; }
  static void released(gpointer data) {
    auto* held = static_cast<std::shared_ptr<Watch>*>(data);
    (*held)->widget = nullptr;
    delete held;
  }
  Gtk::Widget* widget;
};

namespace {

GQuark livenessQuark() {
  static const GQuark quark = g_quark_from_static_string("tarvex-widget-liveness");
  return quark;
}

}  // namespace

WidgetLiveness::WidgetLiveness(Gtk::Widget& widget) {
  GObject* object = reinterpret_cast<GObject*>(widget.gobj());
  if (object == nullptr) {
    // Destroyed already: a managed widget's C++ object goes after its GObject.
    watch_ = std::make_shared<Watch>(widget);
    watch_->widget = nullptr;
    return;
  }
  if (auto* held = static_cast<std::shared_ptr<Watch>*>(g_object_get_qdata(object, livenessQuark()))) {
    watch_ = *held;
    return;
  }
  watch_ = std::make_shared<Watch>(widget);
  // The data lives as long as the object, so the handler's pointer stays valid.
  g_object_set_qdata_full(object, livenessQuark(), new std::shared_ptr<Watch>(watch_), &Watch::released);
  g_signal_connect(object, "destroy", G_CALLBACK(&Watch::destroyed), watch_.get());
}

bool WidgetLiveness::alive() const { return watch_->widget != nullptr; }

Gtk::Widget* WidgetLiveness::mounted() const {
  if (watch_->widget == nullptr) return nullptr;
  return RootOverlay::of(*watch_->widget) != nullptr ? watch_->widget : nullptr;
}

void WidgetLiveness::end() const { watch_->widget = nullptr; }

}  // namespace tarvex
