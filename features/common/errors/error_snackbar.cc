// SPDX-License-Identifier: MIT
#include "features/common/errors/error_snackbar.h"

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "features/common/clipboard/app_clipboard.h"
#include "features/common/errors/launch_external_uri.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"
#include "presentation/errors/error_report.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Turns a failure into an error snackbar with a text and, when an exception object is at hand,
// buttons that copy or mail a report. showCaughtErrorSnackbar and showPrintErrorSnackbar choose
// the text and pass on to showErrorSnackbar, which builds the buttons. A button press, or a direct
// call of copyErrorReport or emailErrorReport, starts a coroutine that holds a WidgetLiveness
// token instead of the widget, since the widget may be gone when the coroutine resumes.
constexpr auto kErrorDuration = 8s;

Task<void> copyReportFrom(WidgetLiveness context, std::exception_ptr error, StackTrace stackTrace) {
  auto copying = appClipboard()->setText(buildErrorReport(error, stackTrace));
  co_await std::move(copying);
  // The report is copied whether or not the widget is still there; only the confirmation needs it.
  if (Gtk::Widget* widget = context.mounted())
    showTarvexSnackbar(*widget, std::string(currentL10n()->errorCopied()), SnackbarVariant::success);
}

Task<void> emailReportFrom(WidgetLiveness context, std::exception_ptr error, StackTrace stackTrace) {
  // launchExternalUri takes a live widget, so a vanished one ends the work before a report is
  // built.
  if (context.mounted() == nullptr) co_return;
  const std::string report = buildErrorReport(error, stackTrace);
  Gtk::Widget* widget = context.mounted();
  if (widget == nullptr) co_return;
  auto launching = launchExternalUri(*widget, buildErrorReportMailto(report, currentL10n()->errorEmailSubject()));
  co_await std::move(launching);
}

}  // namespace

void showErrorSnackbar(Gtk::Widget& context, std::optional<std::string> message, std::exception_ptr error,
                       StackTrace stackTrace) {
  auto l10n = currentL10n();
  // A message that is present but empty is shown as it is; only a missing one gets the general
  // text.
  const std::string text = message ? *message : std::string(l10n->errorUnexpected());
  std::vector<TarvexSnackbarAction> actions;
  if (error) {
    // The buttons may be pressed after the widget has gone, so they capture this token along with
    // the error and the trace.
    const WidgetLiveness liveness(context);
    actions.push_back(TarvexSnackbarAction{std::string(l10n->errorCopyAction()),
                                           [liveness, error, stackTrace] {
                                             spawn(copyReportFrom(liveness, error, stackTrace));
                                           },
                                           IconCodes::copy});
    // Mailing the report needs the deployment's support address.
    if (SupportContact::emailUri())
      actions.push_back(TarvexSnackbarAction{std::string(l10n->errorEmailAction()),
                                             [liveness, error, stackTrace] {
                                               spawn(emailReportFrom(liveness, error, stackTrace));
                                             },
                                             IconCodes::mail});
  }
  showTarvexSnackbar(context, text, SnackbarVariant::error, kErrorDuration, std::move(actions));
}

void showCaughtErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace) {
  // The wrapped error goes on, not the exception itself: when it is null, showErrorSnackbar leaves
  // the report buttons out.
  if (auto exception = shownAppException(error)) {
    showErrorSnackbar(context, exception->message(), exception->wrappedError(), std::move(stackTrace));
    return;
  }
  showErrorSnackbar(context, friendlyErrorMessage(*currentL10n(), error), error, std::move(stackTrace));
}

void showPrintErrorSnackbar(Gtk::Widget& context, std::exception_ptr error, const std::string& fallbackMessage,
                            StackTrace stackTrace) {
  // Tested only to choose the path; showCaughtErrorSnackbar looks the exception up again for its
  // message.
  if (shownAppException(error)) {
    showCaughtErrorSnackbar(context, error, std::move(stackTrace));
    return;
  }
  showErrorSnackbar(context, fallbackMessage, error, std::move(stackTrace));
}

// Not a coroutine itself: the token is made during the call, so the task holds no reference to
// context.
Task<void> copyErrorReport(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace) {
  return copyReportFrom(WidgetLiveness(context), error, std::move(stackTrace));
}

Task<void> emailErrorReport(Gtk::Widget& context, std::exception_ptr error, StackTrace stackTrace) {
  return emailReportFrom(WidgetLiveness(context), error, std::move(stackTrace));
}

}  // namespace tarvex
