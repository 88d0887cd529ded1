// SPDX-License-Identifier: MIT
#include "features/common/overlay/root_overlay.h"

#include <algorithm>

namespace tarvex {

// Keeps one content widget under an ordered stack of layers, and steers keyboard focus into the
// topmost layer that asked for it. layers_ is the order that counts, bottom first: pushLayer and
// removeLayer change it, and reorder copies it to GTK. keyboardLayers_ only marks layers; its own
// order means nothing, since keyboardLayer walks layers_ from the top and looks each one up there.
RootOverlay::RootOverlay() { set_name("root-overlay"); }

RootOverlay* RootOverlay::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* overlay = dynamic_cast<RootOverlay*>(at))
      return overlay;
  }
  return nullptr;
}

void RootOverlay::setContent(Gtk::Widget& content) {
  if (content_ == &content)
    return;
  // The overlay has room for one main child, so the old content leaves first; remove() without an
  // argument takes out that child and no layer.
  if (content_ != nullptr)
    remove();
  content_ = &content;
  add(content);
  content.show();
}

void RootOverlay::pushLayer(Gtk::Widget& layer, bool holdsKeyboard) {
  // Raising a layer without holdsKeyboard keeps an earlier mark; only removeLayer clears it.
  if (holdsKeyboard && std::find(keyboardLayers_.begin(), keyboardLayers_.end(), &layer) == keyboardLayers_.end())
    keyboardLayers_.push_back(&layer);
  auto found = std::find(layers_.begin(), layers_.end(), &layer);
  if (found != layers_.end()) {
    // With A, B, C on the overlay, pushing A again gives B, C, A, without a second add_overlay.
    layers_.erase(found);
    layers_.push_back(&layer);
    reorder();
    return;
  }
  layers_.push_back(&layer);
  add_overlay(layer);
  layer.show();
  reorder();
}

void RootOverlay::removeLayer(Gtk::Widget& layer) {
  auto found = std::find(layers_.begin(), layers_.end(), &layer);
  if (found == layers_.end())
    return;
  layers_.erase(found);
  std::erase(keyboardLayers_, &layer);
  Gtk::Container::remove(layer);
}

Gtk::Widget* RootOverlay::keyboardLayer() const {
  for (auto at = layers_.rbegin(); at != layers_.rend(); ++at)
    if (std::find(keyboardLayers_.begin(), keyboardLayers_.end(), *at) != keyboardLayers_.end()) return *at;
  return nullptr;
}

bool RootOverlay::on_focus(Gtk::DirectionType direction) {
  // Past the layer's last control the window starts again at its first.
  if (Gtk::Widget* layer = keyboardLayer()) return layer->child_focus(direction);
  return Gtk::Overlay::on_focus(direction);
}

bool RootOverlay::hasLayer(const Gtk::Widget& layer) const {
  return std::find(layers_.begin(), layers_.end(), &layer) != layers_.end();
}

bool RootOverlay::isTopLayer(const Gtk::Widget& layer) const {
  return !layers_.empty() && layers_.back() == &layer;
}

void RootOverlay::reorder() {
  for (std::size_t index = 0; index < layers_.size(); ++index)
    reorder_overlay(*layers_[index], static_cast<int>(index));
}

}  // namespace tarvex
