// SPDX-License-Identifier: MIT
#include "features/common/kit/focus_keeper.h"

#include <glibmm/main.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include "features/common/overlay/root_overlay.h"

namespace tarvex {
namespace {

// How many frames the part that replaced the focused control has to show
// its control of the same name.
constexpr int kFramesToRebuild = 3;
// How many parts up from the control count as its row.
constexpr std::size_t kRowDepth = 3;

GtkWidget* focusableNamed(GtkWidget* root, const std::string& name) {
  if (!gtk_widget_is_drawable(root) || !gtk_widget_is_sensitive(root)) return nullptr;
  if (gtk_widget_get_can_focus(root) && name == gtk_widget_get_name(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* at = children; at != nullptr && found == nullptr; at = at->next)
    found = focusableNamed(GTK_WIDGET(at->data), name);
  g_list_free(children);
  return found;
}

bool inWindow(GtkWidget* widget, Gtk::Window& window) {
  return gtk_widget_get_toplevel(widget) == GTK_WIDGET(window.gobj());
}

}  // namespace

Gtk::Widget* focusableNamedUnder(Gtk::Widget& root, const std::string& name) {
  if (name.empty()) return nullptr;
  GtkWidget* found = focusableNamed(root.gobj(), name);
  return found != nullptr ? Glib::wrap(found) : nullptr;
}

FocusKeeper::FocusKeeper(Gtk::Window& window, RootOverlay& overlay) : window_(window), overlay_(overlay) {
  g_weak_ref_init(&left_, nullptr);
  focusChanges_ = window_.signal_set_focus().connect([this](Gtk::Widget* next) { onFocusChange(next); }, false);
}

FocusKeeper::~FocusKeeper() {
  focusChanges_.disconnect();
  forget();
  g_weak_ref_clear(&left_);
}

void FocusKeeper::forget() {
  pendingIdle_.disconnect();
  if (tick_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(window_.gobj()), tick_);
  tick_ = 0;
  if (leftShown_ != 0)
    if (auto* left = static_cast<GtkWidget*>(g_weak_ref_get(&left_))) {
      g_signal_handler_disconnect(left, leftShown_);
      g_object_unref(left);
    }
  leftShown_ = 0;
  g_weak_ref_set(&left_, nullptr);
  for (GWeakRef* part : parts_) {
    g_weak_ref_clear(part);
    delete part;
  }
  parts_.clear();
}

void FocusKeeper::onFocusChange(Gtk::Widget* next) {
  Gtk::Widget* focused = window_.get_focus();
  if (next != nullptr) {
    forget();  // the focus went somewhere: nothing to give back
    return;
  }
  if (focused == nullptr) return;
  // The focus goes nowhere: note where it was, while its parts still hold it.
  forget();
  g_weak_ref_set(&left_, focused->gobj());
  leftName_ = focused->get_name();
  for (Gtk::Widget* part = focused->get_parent(); part != nullptr; part = part->get_parent()) {
    auto* ref = new GWeakRef;
    g_weak_ref_init(ref, part->gobj());
    parts_.push_back(ref);
  }
  framesLeft_ = kFramesToRebuild;
  pendingIdle_ = Glib::signal_idle().connect([this] {
    restore(false);
    return false;
  });
}

void FocusKeeper::restore(bool last) {
  if (window_.get_focus() != nullptr) return forget();
  if (auto* left = static_cast<GtkWidget*>(g_weak_ref_get(&left_))) {
    const bool here = inWindow(left, window_);
    if (here && gtk_widget_is_drawable(left)) {
      // A dialog opened over it takes the keyboard; otherwise it was hidden
      // or moved for a moment and has the focus back.
      Gtk::Widget* dialog = overlay_.keyboardLayer();
      const bool covered = dialog != nullptr && !gtk_widget_is_ancestor(left, dialog->gobj());
      if (!covered && gtk_widget_is_sensitive(left)) gtk_widget_grab_focus(left);
      g_object_unref(left);
      return forget();
    }
    if (here && leftShown_ == 0) {
      // Hidden (its part shows a spinner): it gets the focus back when it shows again.
      leftShown_ = g_signal_connect_swapped(left, "map", G_CALLBACK(+[](FocusKeeper* self) {
                                               self->pendingIdle_.disconnect();
                                               self->pendingIdle_ = Glib::signal_idle().connect([self] {
                                                 self->restore(false);
                                                 return false;
                                               });
                                             }),
                                             this);
    }
    g_object_unref(left);
    if (here) return;
  }
  // The parts that stayed, innermost first: the control of the same name in
  // one of them (its part was made again), else the first control of the
  // nearest one.
  GtkWidget* nearest = nullptr;
  for (std::size_t level = 0; level < parts_.size(); ++level) {
    auto* part = static_cast<GtkWidget*>(g_weak_ref_get(parts_[level]));
    if (part == nullptr) continue;
    if (!inWindow(part, window_) || !gtk_widget_is_drawable(part) || GTK_IS_WINDOW(part)) {
      g_object_unref(part);
      continue;
    }
    // Only the control's own row stands in for it: a page made anew (a
    // sign-in, another screen) starts without the focus, as it always did.
    if (nearest == nullptr && level < kRowDepth) nearest = GTK_WIDGET(g_object_ref(part));
    GtkWidget* same = leftName_.empty() ? nullptr : focusableNamed(part, leftName_);
    g_object_unref(part);
    if (same != nullptr) {
      gtk_widget_grab_focus(same);
      if (nearest != nullptr) g_object_unref(nearest);
      return forget();
    }
  }
  if (!last) {
    if (nearest != nullptr) g_object_unref(nearest);
    return waitForNextFrame();
  }
  if (nearest != nullptr) {
    gtk_widget_child_focus(nearest, GTK_DIR_TAB_FORWARD);
    g_object_unref(nearest);
  }
  forget();
}

void FocusKeeper::waitForNextFrame() {
  if (tick_ != 0) return;
  tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(window_.gobj()), &FocusKeeper::onFrame, this, nullptr);
}

gboolean FocusKeeper::onFrame(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto& self = *static_cast<FocusKeeper*>(data);
  const bool last = --self.framesLeft_ <= 0;
  self.tick_ = 0;
  self.restore(last);
  return G_SOURCE_REMOVE;
}

}  // namespace tarvex
