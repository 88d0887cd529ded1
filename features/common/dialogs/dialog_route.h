// SPDX-License-Identifier: MIT
#pragma once
// A dialog: a layer of the window's RootOverlay with a barrier over the whole
// window and the content centred on it. It is a ClosableRoute: the barrier,
// Escape and the close button request a close, which an unsaved-changes guard
// inside may intercept. It holds the keyboard: its first text field (or its
// default action) takes the focus, Tab stays among its controls and Enter
// with no control focused presses its default action.

#include <gdkmm/rectangle.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/closable_route.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class RootOverlay;

/// How a dialog's layer shows its content. The default is every dialog's:
/// centred at its natural size over the dialogs' barrier.
struct DialogLayerLook {
  /// The content's place in a layer of that size (asked again at every
  /// allocation); empty: centred.
  std::function<Gdk::Rectangle(Gtk::Widget& content, int layerWidth, int layerHeight)> place{};
  /// A lighter barrier (black at 26 %), for popups that drop from a control.
  bool lightBarrier = false;
};

/// Whether a dialog lies on the overlay (it answers Escape, not the page below).
bool hasOpenDialog(RootOverlay& overlay);

class DialogRoute : public ClosableRoute, public std::enable_shared_from_this<DialogRoute> {
 public:
  /// A route over the RootOverlay that holds `context`; null (with a debug
  /// line) when there is none.
  static std::shared_ptr<DialogRoute> create(Gtk::Widget& context);

  explicit DialogRoute(RootOverlay& overlay);
  ~DialogRoute() override;

  /// Shows `content` (a managed widget, which the dialog then owns) on a new
  /// top layer. A barrier that is not dismissible takes clicks and does
  /// nothing with them.
  void present(Gtk::Widget& content, bool barrierDismissible, DialogLayerLook look = {});
  /// Runs once, when the dialog closes in any way (also when its window goes).
  void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

  InterceptorId addCloseInterceptor(std::function<void()> onCloseRequested) override;
  void removeCloseInterceptor(InterceptorId id) override;
  bool interceptsClose() const override { return !interceptors_.empty(); }
  void requestClose() override;
  void closeNow() override;
  bool isClosed() const override { return closed_; }

  /// The barrier's tap: a close request when dismissible.
  void barrierTapped();
  /// The layer went with its window: the dialog counts as closed.
  void layerDestroyed();

 private:
  void finish();

  /// Gives the focus back to the control it came from (or, when that part
  /// was made again meanwhile, to the one of the same name).
  void refocusOpener();

  RootOverlay* overlay_;
  Gtk::Widget* layer_ = nullptr;
  std::optional<WidgetLiveness> opener_;
  std::string openerName_;
  bool barrierDismissible_ = true;
  bool closed_ = false;
  bool focusQueued_ = false;
  CloseInterceptors interceptors_;
  std::function<void()> onClosed_;
  struct KeyHandler;
  std::unique_ptr<KeyHandler> keyHandler_;
};

}  // namespace tarvex
