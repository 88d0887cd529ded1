// SPDX-License-Identifier: MIT
#include "features/common/errors/launch_external_uri.h"

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/link_launcher.h"
#include "core/utils/stack_trace.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"

namespace tarvex {
namespace {

// Hands the address to the link launcher and waits; opening and cancellation end silently, while a
// refusal or an exception leads to a snackbar, provided the widget is still mounted when the wait
// is over.
Task<void> launchFrom(WidgetLiveness context, std::string uri) {
  std::exception_ptr failure;
  StackTrace trace;
  bool opened = false;
  try {
    auto launching = linkLauncher()->launch(uri);
    opened = co_await std::move(launching);
  } catch (const OperationCancelled&) {
    co_return;
  } catch (...) {
    // Kept for after the handler, so a failure passes the same mounted check as a refusal.
    failure = std::current_exception();
    trace = captureStackTrace();
  }
  Gtk::Widget* widget = context.mounted();
  if (opened || widget == nullptr) co_return;
  const std::string text(currentL10n()->sNoSePudoAbrirElEnlace());
  if (failure) {
    showErrorSnackbar(*widget, text, failure, trace);
  } else {
    showTarvexSnackbar(*widget, text, SnackbarVariant::error);
  }
}

}  // namespace

// Makes the token during the call; the coroutine then holds no reference to context.
Task<void> launchExternalUri(Gtk::Widget& context, std::string uri) { return launchFrom(WidgetLiveness(context), std::move(uri)); }

}  // namespace tarvex
