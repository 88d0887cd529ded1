// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/overlay.h>

#include <vector>

namespace tarvex {

/// @brief The window's root: the page content below, and the layers that lie
/// over every page (dialogs, the snackbar stack, pop-over cards), topmost last.
///
/// Shared components find it from any widget inside it with `of`; a widget
/// outside one has no overlay, and what it would show is dropped.
class RootOverlay : public Gtk::Overlay {
 public:
  RootOverlay();

  /// The nearest RootOverlay that holds `widget` (the widget itself included);
  /// nullptr when there is none.
  static RootOverlay* of(Gtk::Widget& widget);

  /// Replaces the page content below every layer.
  void setContent(Gtk::Widget& content);
  Gtk::Widget* content() { return content_; }

  /// Adds a layer on top of every other; a layer already present is raised.
  /// While the topmost layer that holds the keyboard lies on the overlay,
  /// Tab and the arrow keys move only among its controls (a dialog's).
  void pushLayer(Gtk::Widget& layer, bool holdsKeyboard = false);
  void removeLayer(Gtk::Widget& layer);
  bool hasLayer(const Gtk::Widget& layer) const;
  bool isTopLayer(const Gtk::Widget& layer) const;
  /// Bottom first.
  const std::vector<Gtk::Widget*>& layers() const { return layers_; }
  /// The topmost layer that holds the keyboard; nullptr when none does.
  Gtk::Widget* keyboardLayer() const;

 protected:
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  void reorder();

  Gtk::Widget* content_ = nullptr;
  std::vector<Gtk::Widget*> layers_;
  std::vector<Gtk::Widget*> keyboardLayers_;
};

}  // namespace tarvex
