// SPDX-License-Identifier: MIT
#pragma once
// ICU text handed back to the rest of the program.
#include <unicode/unistr.h>

#include <string>

namespace tarvex {

/// `text` in UTF-8, its first letter in upper case when `capitalise` says so
/// (a name starting a label).
std::string utf8Text(icu::UnicodeString text, bool capitalise);

}  // namespace tarvex
