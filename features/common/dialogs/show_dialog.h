// SPDX-License-Identifier: MIT
#pragma once
// Opening dialogs. Each opens at once over the RootOverlay that holds its
// context widget and gives a task that completes when the dialog closes: with
// the value it was closed with, or none (barrier, close button, Escape). The
// content builders get the dialog's handle, which closes it with a value:
//
//   auto answer = showResponsiveDialog<int>(*this, "Cantidad", [](const DialogHandle<int>& dialog) {
//     return dialogMessage("...");
//   }, std::nullopt, [](const DialogHandle<int>& dialog) {
//     return makeDialogFooter({{.label = "OK", .onPressed = [dialog] { dialog.close(3); }}});
//   });
//   std::optional<int> chosen = co_await std::move(answer);
//
// A guarded route (an unsaved-changes guard inside) takes a close with a value
// as a close request: the guard decides, and closes with no result.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/completion.h"
#include "core/async/task.h"
#include "features/common/dialogs/dialog_route.h"
#include "presentation/dialogs/dialog_types.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

namespace detail {
template <class T>
struct DialogResult {
  std::optional<T> value;
  Completer<std::optional<T>> done;
};
}  // namespace detail

template <class T>
class DialogHandle {
 public:
  DialogHandle() = default;
  DialogHandle(const std::shared_ptr<DialogRoute>& route, std::shared_ptr<detail::DialogResult<T>> result)
      : route_(route), result_(std::move(result)) {}

  /// Closes the dialog with `value` (none when not given).
  void close(std::optional<T> value = std::nullopt) const {
    auto route = route_.lock();
    if (!route || route->isClosed())
      return;
    if (route->interceptsClose()) {
      route->requestClose();
      return;
    }
    result_->value = std::move(value);
    route->closeNow();
  }
  std::shared_ptr<ClosableRoute> route() const { return route_.lock(); }

 private:
  std::weak_ptr<DialogRoute> route_;
  std::shared_ptr<detail::DialogResult<T>> result_;
};

/// Builds a managed widget for a dialog.
template <class T>
using DialogContent = std::function<Gtk::Widget*(const DialogHandle<T>&)>;

/// Opens the builder's content as a modal dialog on the window's dim barrier
/// (placed and dimmed as `look` says).
template <class T>
Task<std::optional<T>> showTarvexDialog(Gtk::Widget& context, const DialogContent<T>& builder,
                                        bool barrierDismissible = true, DialogLayerLook look = {}) {
  auto route = DialogRoute::create(context);
  if (!route)
    return readyTask(std::optional<T>());
  auto result = std::make_shared<detail::DialogResult<T>>();
  route->setOnClosed([result] { result->done.complete(result->value); });
  DialogHandle<T> handle(route, result);
  route->present(*builder(handle), barrierDismissible, std::move(look));
  return result->done.task();
}

/// A managed ResponsiveDialog (the close button shown when asked).
Gtk::Widget* makeResponsiveDialog(const std::string& title, const std::optional<std::string>& subtitle,
                                  Gtk::Widget& body, Gtk::Widget* footer, DialogSize size, bool showCloseButton);
/// A managed TarvexDialogFooter.
Gtk::Widget* makeDialogFooter(std::vector<TarvexDialogAction> actions, bool isDestructive = false);
/// A footer's "Cancel": the secondary button with the close icon, named `name`.
TarvexDialogAction cancelDialogAction(std::function<void()> onPressed, std::string name);
/// A managed wrapping text for a dialog's body.
Gtk::Widget* dialogMessage(const std::string& text);

/// The general dialog: a ResponsiveDialog with the close button.
template <class T>
Task<std::optional<T>> showResponsiveDialog(Gtk::Widget& context, std::string title, DialogContent<T> body,
                                            std::optional<std::string> subtitle = std::nullopt,
                                            DialogContent<T> footer = {}, DialogSize size = DialogSize::medium) {
  return showTarvexDialog<T>(
      context,
      [&](const DialogHandle<T>& handle) {
        Gtk::Widget* bodyWidget = body(handle);
        Gtk::Widget* footerWidget = footer ? footer(handle) : nullptr;
        return makeResponsiveDialog(title, subtitle, *bodyWidget, footerWidget, size, true);
      },
      true);
}

/// A dialog without a footer, large from a window width of 600 and small
/// below. Does not wait for it.
void showAppDialog(Gtk::Widget& context, const std::string& title, const std::function<Gtk::Widget*()>& body,
                   std::optional<std::string> subtitle = std::nullopt);

struct BinaryDialogOptions {
  std::string title{};
  std::string message{};
  /// Both callbacks close the dialog themselves (dialog.close()); without
  /// onNegative the negative button just closes it.
  std::function<void(const DialogHandle<bool>&)> onNegative{};
  std::function<void(const DialogHandle<bool>&)> onPositive{};
  /// In place of onPositive: the dialog closes, then this runs.
  std::function<void()> onConfirmed{};
  bool isDestructive = false;
  /// commonCancel when none.
  std::optional<std::string> negativeButton{};
  /// commonAccept when none.
  std::optional<std::string> positiveButton{};
  std::optional<int> positiveIcon{};
};

/// A two-button question, medium. Returns at once.
void showBinaryDialog(Gtk::Widget& context, BinaryDialogOptions options);

/// "Discard the changes?": true when the user chooses to discard; keeping
/// editing, the barrier, the close button and Escape give false.
Task<bool> showDiscardChangesDialog(Gtk::Widget& context);

}  // namespace tarvex
