// SPDX-License-Identifier: MIT
#include "network/update/version_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/utils/utf16_compare.h"

namespace tarvex {
namespace {

// Orders version texts and decides which of them are well formed enough to install.
// compareVersions parses both sides leniently into three numbers and an optional pre-release,
// compares the numbers first and turns to the pre-releases only on a tie. isInstallableVersion
// does not use that parser: it scans the text itself and refuses what the comparison would
// tolerate. The parsed pieces are views into the caller's text, which must stay alive while they
// are used.
struct ParsedVersion {
  // Zeroed, so "1.4" leaves the third number at 0 and compares equal to "1.4.0".
  std::array<std::uint64_t, 3> core{};
  // Absent differs from empty: "1.0.0-" has an empty pre-release and sorts before "1.0.0".
  std::optional<std::string_view> preRelease;
};

/// A run of decimal digits as a number; none for anything else (and for a
/// number too large to hold).
std::optional<std::uint64_t> versionNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With 1844674407370955161
    // read so far, a 5 still fits and a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Empty pieces are kept, so "1..2" gives three, and an empty text gives one empty piece.
std::vector<std::string_view> splitAtDots(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return pieces;
    start = dot + 1;
  }
}

ParsedVersion parseVersion(std::string_view version) {
  ParsedVersion parsed;
  // The build part goes first; otherwise the dash in "1.4.0+a-b" would be taken for the start of a
  // pre-release.
  std::string_view rest = version.substr(0, version.find('+'));
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    parsed.preRelease = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
  }
  const auto pieces = splitAtDots(rest);
  for (std::size_t i = 0; i < parsed.core.size() && i < pieces.size(); ++i) {
    // A piece that is no number counts as 0, so "1.x.2" reads as 1.0.2; pieces after the third are
    // ignored.
    parsed.core[i] = versionNumber(pieces[i]).value_or(0);
  }
  return parsed;
}

int comparePreReleases(std::string_view a, std::string_view b) {
  const auto left = splitAtDots(a);
  const auto right = splitAtDots(b);
  const std::size_t length = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < length; ++i) {
    // When all earlier pieces tie, the shorter list sorts first: "beta" before "beta.1".
    if (i >= left.size()) return -1;
    if (i >= right.size()) return 1;
    const auto leftNumber = versionNumber(left[i]);
    const auto rightNumber = versionNumber(right[i]);
    // Compared as numbers, "rc.2" sorts before "rc.10"; without the dot, "rc10" is text and sorts
    // before "rc2".
    if (leftNumber && rightNumber) {
      if (*leftNumber != *rightNumber) return *leftNumber < *rightNumber ? -1 : 1;
    } else if (leftNumber) {
      // A number sorts before text, so "1" comes before "alpha".
      return -1;
    } else if (rightNumber) {
      return 1;
    } else if (const int order = compareUtf16(left[i], right[i]); order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  return 0;
}

// Leaves out '-' and '+', so a second one in the suffix, as in "1.0.0-rc-1", makes the version not
// installable.
bool isIdentifierCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '.';
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
  const ParsedVersion left = parseVersion(a);
  const ParsedVersion right = parseVersion(b);
  for (std::size_t i = 0; i < left.core.size(); ++i) {
    if (left.core[i] != right.core[i]) return left.core[i] < right.core[i] ? -1 : 1;
  }
  if (!left.preRelease && !right.preRelease) return 0;
  // With equal numbers, the side without a pre-release is the later one: 1.4.0 follows 1.4.0-beta.
  if (!left.preRelease) return 1;
  if (!right.preRelease) return -1;
  return comparePreReleases(*left.preRelease, *right.preRelease);
}

bool isInstallableVersion(std::string_view version) {
  std::size_t position = 0;
  for (int run = 0; run < 3; ++run) {
    if (run > 0) {
      if (position >= version.size() || version[position] != '.') return false;
      ++position;
    }
    const std::size_t start = position;
    while (position < version.size() && version[position] >= '0' && version[position] <= '9') ++position;
    // No digit was read, as in "1..2" or an empty text.
    if (position == start) return false;
  }
  if (position == version.size()) return true;
  if (version[position] != '-' && version[position] != '+') return false;
  const std::string_view suffix = version.substr(position + 1);
  if (suffix.empty()) return false;
  for (const char c : suffix) {
    if (!isIdentifierCharacter(c)) return false;
  }
  return true;
}

}  // namespace tarvex
