// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>

#include "features/common/kit/idle_once.h"
#include "features/common/layout/wide_layout_switch.h"

namespace tarvex {

/// A box that builds its own content (render()), and builds it again on the
/// next idle when asked (queueRender) or when an allocation crosses into the
/// other layout (wideAt of its width; see WideLayoutSwitch for `initially`).
class SelfRenderingBox : public Gtk::Box {
 protected:
  SelfRenderingBox(Gtk::Orientation orientation, int spacing, std::function<bool(int width)> wideAt,
                   std::optional<bool> initially = {});

  virtual void render() = 0;
  void queueRender() { render_.queue(); }
  bool wide() const { return wide_.wide(); }

  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  IdleOnce render_{*this, [this] { render(); }};
  WideLayoutSwitch wide_;
};

}  // namespace tarvex
