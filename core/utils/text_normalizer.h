// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// @brief Case- and accent-insensitive search text.
class TextNormalizer {
 public:
  /// The text lower-cased as Unicode (ÁNGEL gives ángel), for the search
  /// texts that name filters match against lower(column). Text that is not
  /// valid UTF-8 has only its ASCII letters lowered.
  static std::string lowerCase(std::string_view text);

  /// The text lower-cased (full Unicode lower-casing), with the accented Latin
  /// letters of the folding table replaced by their plain forms (á → a,
  /// ñ → n, ß → ss, þ → th, ð → d, ...). Other characters, other accented
  /// letters (ő, ł) included, stay as they are. Never fails: text that is not
  /// valid UTF-8 is lower-cased in its ASCII letters only.
  static std::string normalize(std::string_view text);

  /// True when the normalized query is empty or occurs in the normalized text
  /// as one contiguous stretch.
  static bool fuzzyContains(std::string_view text, std::string_view query);
};

}  // namespace tarvex
