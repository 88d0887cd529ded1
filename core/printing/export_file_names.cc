// SPDX-License-Identifier: MIT
#include "core/printing/export_file_names.h"

#include <algorithm>

#include "core/printing/export_local_time.h"
#include "core/utils/text_normalizer.h"

namespace tarvex {
namespace {

// Builds file names from a base, a time and, for PDFs, a subtitle. PDF names carry the local date,
// while the xlsx and csv names carry a millisecond count, so repeated exports of one base differ
// unless they share a millisecond. Subtitle cleaning works byte by byte with ASCII tests, so an
// accented UTF-8 letter is dropped whole.
bool fileNameKeeps(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool fileNameSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string epochMillisecondsText(ExportDateTime now) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

}  // namespace

std::string cleanedSubtitleSuffix(std::string_view subtitle) {
  std::string cleaned;
  for (const char c : subtitle) {
    const auto u = static_cast<unsigned char>(c);
    // A run of white space and underscores ends as one "_".
    if (fileNameSpace(u) || u == '_') {
      // Looks at the last character written, not the last one read, so a run also joins across
      // dropped characters: "a / b" gives "a_b".
      if (cleaned.empty() || cleaned.back() != '_') cleaned += '_';
    } else if (fileNameKeeps(u)) {
      cleaned += c;
    }
  }
  return cleaned;
}

std::string pdfFileName(std::string_view base, ExportDateTime today, const std::optional<std::string>& subtitle,
                        std::string_view noFiltersText) {
  std::string name = std::string(base) + "_" + exportIsoDate(today);
  if (subtitle && *subtitle != noFiltersText) {
    const std::string suffix = cleanedSubtitleSuffix(*subtitle);
    // A subtitle such as "***" cleans to nothing, and the name then ends at the date with no stray
    // underscore.
    if (!suffix.empty()) name += "_" + suffix;
  }
  return name + ".pdf";
}

std::string xlsxFileName(std::string_view base, ExportDateTime now) {
  return std::string(base) + "_" + epochMillisecondsText(now) + ".xlsx";
}

std::string csvFileName(std::string_view base, ExportDateTime now) {
  return std::string(base) + "_" + epochMillisecondsText(now) + ".csv";
}

std::string dataSetFileBase(std::string_view label) {
  std::string base = TextNormalizer::lowerCase(label);
  std::replace(base.begin(), base.end(), '/', '-');
  return base;
}

}  // namespace tarvex
