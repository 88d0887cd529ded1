// SPDX-License-Identifier: MIT
#pragma once
// The frame of the summary, sales, finance and inventory tabs: the shared
// report period's filter bar on top and the tab's scrolling body under it,
// drawn again whenever a figure it watches emits.
#include <gtkmm/box.h>

#include <string>

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "features/common/kit/follow_into.h"

namespace tarvex {

class ReportFiltersBar;

class ReportFigureTab : public Gtk::Box {
 public:
  /// Widget names: "<name>", "<name>-body" (the content), "<name>-loading",
  /// "<name>-error".
  ReportFigureTab(ProviderContainer& container, std::string name);
  ~ReportFigureTab() override;

 protected:
  /// Follows a figure: its latest value goes to `into` and the body is drawn again.
  template <class P, class V>
  void follow(const P& provider, V& into) {
    subscriptions_ += followInto(container_, provider, into, [this] { queueRender(); });
  }
  /// The body's content, drawn into the emptied column.
  virtual void render(Gtk::Box& column) = 0;
  /// The tab's main figures in order: the first loading or failed one
  /// replaces the body. True when all hold values.
  struct FigureStatus {
    bool loading = false;
    std::exception_ptr error{};
    std::string errorTitle{};
  };
  template <class T>
  static FigureStatus statusOf(const AsyncValue<T>& value, std::string errorTitle) {
    return {value.isLoading(), value.error(), std::move(errorTitle)};
  }
  bool figuresReady(Gtk::Box& column, std::initializer_list<FigureStatus> figures);

  ProviderContainer& container_;
  std::string name_;

 private:
  void queueRender();
  void draw();

  Gtk::Box* column_ = nullptr;
  ReportFiltersBar* bar_ = nullptr;
  SubscriptionBag subscriptions_;
  bool renderQueued_ = false;
};

}  // namespace tarvex
