// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace tarvex {

class WidgetLiveness;

/// The catch-all of a screen's asynchronous step, called inside `catch (...)`:
/// a cancellation is thrown on (the step's owner is going); any other failure
/// is shown on the widget while it is still mounted, with `message` as its
/// text when given (the report actions carry the error), else as
/// showCaughtErrorSnackbar shows it.
///
///   try { … } catch (...) { showStepFailure(liveness); }
void showStepFailure(const WidgetLiveness& widget, std::optional<std::string> message = std::nullopt);

}  // namespace tarvex
