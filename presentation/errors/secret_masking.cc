// SPDX-License-Identifier: MIT
#include "presentation/errors/secret_masking.h"

#include <array>
#include <cctype>

namespace tarvex {
namespace {

// A hand-written scanner rather than std::regex: reports carry stack traces
// of some kilobytes, on which the library's recursive matcher may overflow.

constexpr std::array<std::string_view, 4> kSecretKeys = {"password", "passwd", "passphrase", "psk"};
constexpr std::array<std::string_view, 2> kStoredHashPrefixes = {"pbkdf2:", "sha256:"};

// std::tolower is undefined for negative values other than EOF, which UTF-8 bytes become where
// char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only the text is lowered, so word must already be in lower case, as the entries of both tables
// are.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Quotes, brackets and the backslash end the value too, so one embedded in a quoted or bracketed
// text does not swallow what closes it.
bool endsUnquotedValue(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';' || c == '&' || c == '}' ||
         c == ')' || c == ']' || c == '"' || c == '\'' || c == '\\';
}

bool isHashCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '$' || c == '/' || c == '+' || c == '=' ||
         c == '.';
}

// Where the value given to a key that ends at `at` begins and ends, when a
// separator follows the key; npos otherwise. `valueEnd` is exclusive.
bool findAssignedValue(std::string_view text, std::size_t at, std::size_t& valueBegin, std::size_t& valueEnd) {
  std::size_t i = at;
  // The key's closing quote: " or ' or an escaped \" of JSON inside JSON.
  if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == '"') {
    i += 2;
  } else if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
    ++i;
  }
  while (i < text.size() && isSpace(text[i])) ++i;
  // Without a separator the key is just a word: "password is wrong" stays unchanged.
  if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return false;
  ++i;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i >= text.size()) return false;

  if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == '"') {
    valueBegin = i + 2;
    const std::size_t close = text.find("\\\"", valueBegin);
    // A value whose closing quote was cut off runs to the end of the text, so it is masked rather
    // than shown.
    valueEnd = close == std::string_view::npos ? text.size() : close;
    return true;
  }
  if (text[i] == '"' || text[i] == '\'') {
    const char quote = text[i];
    valueBegin = i + 1;
    // A backslash takes the next character with it, so the escaped quote in "a\"b" does not end
    // the value early.
    std::size_t j = valueBegin;
    while (j < text.size() && text[j] != quote) j += (text[j] == '\\' && j + 1 < text.size()) ? 2 : 1;
    valueEnd = std::min(j, text.size());
    return true;
  }
  valueBegin = i;
  std::size_t j = i;
  while (j < text.size() && !endsUnquotedValue(text[j])) ++j;
  valueEnd = j;
  // An empty unquoted value, as in "password=, user", counts as none, and no mask is written.
  return valueEnd > valueBegin;
}

// The end of a Wi-Fi join code's field value that starts at `at`: the first
// ";" not escaped by a backslash.
std::size_t joinCodeFieldEnd(std::string_view text, std::size_t at) {
  std::size_t j = at;
  while (j < text.size() && text[j] != ';') j += (text[j] == '\\' && j + 1 < text.size()) ? 2 : 1;
  return std::min(j, text.size());
}

}  // namespace

// Makes one pass from left to right. At each position it tries the keys, then the hash prefixes,
// then the join code rules, and otherwise copies one character; i is the first character not yet
// handled. Keys are tried inside words too, which is how "newPassword" is found at its "Password".
std::string maskSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inJoinCode = false;
  std::size_t i = 0;
  auto mask = [&](std::size_t copyUpTo, std::size_t resumeAt) {
    out.append(text.substr(i, copyUpTo - i));
    out.append(kMaskedSecret);
    i = resumeAt;
  };
  while (i < text.size()) {
    bool masked = false;
    for (std::string_view key : kSecretKeys) {
      if (!startsWithNoCase(text, i, key)) continue;
      std::size_t begin = 0;
      std::size_t end = 0;
      if (findAssignedValue(text, i + key.size(), begin, end)) {
        // Copies the key, separator and any opening quote as they stand. The closing quote or
        // delimiter sits at end and is handled by later rounds: "password=abc, x" becomes
        // "password=***, x".
        out.append(text.substr(i, begin - i));
        out.append(kMaskedSecret);
        i = end;
        masked = true;
      }
      // No key is the beginning of another, so once one has matched the rest cannot match here.
      break;
    }
    if (masked) continue;
    for (std::string_view prefix : kStoredHashPrefixes) {
      if (!startsWithNoCase(text, i, prefix)) continue;
      std::size_t j = i + prefix.size();
      while (j < text.size() && isHashCharacter(text[j])) ++j;
      // A prefix with no hash characters after it is left as plain text.
      if (j > i + prefix.size()) {
        mask(i + prefix.size(), j);
        masked = true;
      }
      break;
    }
    if (masked) continue;
    // Both characters are copied together, so an escaped semicolon is not taken for the end of a
    // field.
    if (inJoinCode && text[i] == '\\' && i + 1 < text.size()) {
      out.append(text.substr(i, 2));  // an escaped character of a field
      i += 2;
      continue;
    }
    if (startsWithNoCase(text, i, "wifi:")) {
      inJoinCode = true;
    } else if (inJoinCode && text[i] == ';') {
      // Two semicolons close the join code; after that, a ";P:" in ordinary text is no longer
      // masked.
      if (i + 1 < text.size() && text[i + 1] == ';') inJoinCode = false;
      // In "WIFI:S:Cafe;P:abc;;" this matches at the semicolon after Cafe and gives ";P:***"; the
      // scan resumes at the closing ";;".
      if (i + 2 < text.size() && text[i + 1] == 'P' && text[i + 2] == ':') {
        out.append(";P:");
        i += 3;
        mask(i, joinCodeFieldEnd(text, i));
        continue;
      }
    } else if (inJoinCode && text[i] == '\n') {
      inJoinCode = false;
    }
    // Covers a pass phrase that is the first field, where no semicolon precedes the "P:": five
    // characters of "wifi:" plus two make the seven copied.
    if (inJoinCode && startsWithNoCase(text, i, "wifi:") && i + 7 <= text.size() && text.substr(i + 5, 2) == "P:") {
      out.append(text.substr(i, 7));
      i += 7;
      mask(i, joinCodeFieldEnd(text, i));
      continue;
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

}  // namespace tarvex
