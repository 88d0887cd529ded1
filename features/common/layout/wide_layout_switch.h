// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "features/common/kit/idle_once.h"

namespace tarvex {

/// Whether a widget is laid out wide, followed through its allocations: an
/// allocation that crosses into the other layout queues `relayout`, which
/// then reads wide(). Before the first allocation the layout is `initially`;
/// unknown (the default), the first allocation lays out again.
class WideLayoutSwitch {
 public:
  WideLayoutSwitch(std::function<bool(int width)> wideAt, IdleOnce& relayout, std::optional<bool> initially = {})
      : wideAt_(std::move(wideAt)), relayout_(relayout), wide_(initially) {}

  /// From the widget's on_size_allocate.
  void allocated(int width) {
    const bool wide = wideAt_(width);
    if (wide_ == wide) return;
    wide_ = wide;
    relayout_.queue();
  }
  /// The layout wanted now; narrow while unknown.
  bool wide() const { return wide_.value_or(false); }

 private:
  std::function<bool(int)> wideAt_;
  IdleOnce& relayout_;
  std::optional<bool> wide_;
};

}  // namespace tarvex
