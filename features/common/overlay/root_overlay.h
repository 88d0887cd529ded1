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
  void pushLayer(Gtk::Widget& layer);
  void removeLayer(Gtk::Widget& layer);
  bool hasLayer(const Gtk::Widget& layer) const;
  bool isTopLayer(const Gtk::Widget& layer) const;
  /// Bottom first.
  const std::vector<Gtk::Widget*>& layers() const { return layers_; }

 private:
  void reorder();

  Gtk::Widget* content_ = nullptr;
  std::vector<Gtk::Widget*> layers_;
};

}  // namespace tarvex
