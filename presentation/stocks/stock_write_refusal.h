// SPDX-License-Identifier: MIT
#pragma once
// A refused correction or deletion of stock records is shown as the refusal
// itself: not enough stock to revert, the administrator rule, a missing
// reason, or the server's own answer in client mode.

#include <exception>

#include "network/sync/command_result.h"

namespace tarvex {

/// The error as the screens show it: a refusal, a rights refusal (StateError)
/// or a server's answer (std::runtime_error) as an AppException of its text;
/// anything else unchanged.
std::exception_ptr shownStockWriteError(std::exception_ptr error);

/// @throw AppException when the result is unsuccessful: of the server's
///        refusal when it carries one, else of its message (or the general
///        error text).
void throwIfRefused(const CommandResult& result);

}  // namespace tarvex
