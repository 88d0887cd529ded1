// SPDX-License-Identifier: MIT
#pragma once
// The id of the command a frame carries, read from a text that does not read
// as a message (a number out of range, a key given twice): the sender waits
// for that command's result, so it is answered as a failed one.
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// The text under "command" → "id" of a frame whose "type" is "command" (or
/// not read yet), read in text order up to the first fault; none when it does
/// not come before it, is not a text, or "type" or that id is given twice.
std::optional<std::string> readableCommandId(std::string_view text);

}  // namespace tarvex
