// SPDX-License-Identifier: MIT
#include "core/l10n/icu_text.h"

#include <unicode/uchar.h>

namespace tarvex {

// Works on the first code point rather than the first UTF-16 unit, so a letter held as a surrogate
// pair is replaced whole.
std::string utf8Text(icu::UnicodeString text, bool capitalise) {
  if (capitalise && text.length() > 0) {
    const UChar32 first = text.char32At(0);
    text.replace(0, U16_LENGTH(first), static_cast<UChar32>(u_toupper(first)));
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace tarvex
