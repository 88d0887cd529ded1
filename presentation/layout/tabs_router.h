// SPDX-License-Identifier: MIT
#pragma once

#include "core/streams/stream.h"

namespace tarvex {

/// @brief What a section's navigation asks of the router of its tabs: which
/// tab is open, open another, and follow the changes. The sections' nested
/// routers implement it; SimpleTabsRouter is the plain one.
class TabsRouter {
 public:
  virtual ~TabsRouter() = default;
  virtual int activeIndex() const = 0;
  /// Opens the tab; opening the open one changes nothing.
  virtual void setActiveIndex(int index) = 0;
  /// Each new active index, after the change (not the current one).
  virtual Stream<int> activeIndexChanges() const = 0;
};

/// A router that only remembers the open tab.
class SimpleTabsRouter final : public TabsRouter {
 public:
  explicit SimpleTabsRouter(int initial = 0) : index_(initial) {}
  int activeIndex() const override { return index_; }
  void setActiveIndex(int index) override {
    if (index == index_) return;
    index_ = index;
    changes_.add(index);
  }
  Stream<int> activeIndexChanges() const override { return changes_.stream(); }

 private:
  int index_;
  StreamController<int> changes_{StreamKind::broadcast};
};

}  // namespace tarvex
