// SPDX-License-Identifier: MIT
#pragma once
// The update dialog: follows the whole road from an available update to the
// restart, rebuilt on every change of the update state, and hands the user's
// choices to the update state holder. Its calls run on their own (closing
// the dialog does not stop a download).
#include <gtkmm/box.h>

#include <functional>
#include <optional>

#include "core/streams/subscription.h"
#include "presentation/update/update_notifier.h"

namespace tarvex {

class ProviderContainer;
class TarvexDialogFooter;

/// Opens the dialog over `context`'s overlay (title "Update available") and
/// returns at once. A click outside closes it without any action.
void showUpdateDialog(Gtk::Widget& context, ProviderContainer& container);

/// The dialog's body; it drives the footer it is given. Widget names:
/// "update-dialog-body"; "update-dialog-error" (with the error view's retry),
/// "update-dialog-notice" or "update-dialog-notes"; "update-dialog-progress"
/// and "update-dialog-progress-text"; "update-dialog-installing";
/// "update-dialog-ready"; "update-dialog-installed". The footer's buttons:
/// "update-dialog-later", "-download", "-install", "-restart", "-minimize",
/// "-cancel", "-understood".
class UpdateDialogBody : public Gtk::Box {
 public:
  UpdateDialogBody(ProviderContainer& container, std::function<void()> close);
  ~UpdateDialogBody() override;

  void attachFooter(TarvexDialogFooter* footer);

 private:
  void render(const UpdateState& state);

  ProviderContainer& container_;
  std::function<void()> close_;
  TarvexDialogFooter* footer_ = nullptr;
  Subscription watch_;
};

}  // namespace tarvex
