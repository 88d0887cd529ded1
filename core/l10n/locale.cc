// SPDX-License-Identifier: MIT
#include "core/l10n/locale.h"

#include <algorithm>
#include <utility>

namespace tarvex {
namespace {

// Deprecated ISO 639 codes and the codes that replaced them (the same
// replacements the platform's locale handling applies).
constexpr std::pair<std::string_view, std::string_view> kDeprecatedLanguages[] = {
    {"in", "id"},  {"iw", "he"},  {"ji", "yi"},  {"jw", "jv"},  {"mo", "ro"},
    {"aam", "aas"}, {"adp", "dz"}, {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"},
    {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"},
    {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"},
    {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"},
    {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
    {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
    {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"},
    {"meg", "cir"}, {"mst", "mry"}, {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"},
    {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"}, {"pcr", "adx"},
    {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"},
    {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"},
    {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
    {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"},
    {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
};

}  // namespace

// The view returned points either at a literal of the table or at the caller's own characters, so
// it must not outlive the text passed in. The match is exact and case-sensitive: "iw" gives "he",
// but "IW" comes back unchanged.
std::string_view canonicalLanguageCode(std::string_view code) {
  for (const auto& [old, current] : kDeprecatedLanguages) {
    if (code == old) return current;
  }
  return code;
}

Locale::Locale(std::string_view language, std::string_view script, std::string_view country)
    : languageCode(canonicalLanguageCode(language)), scriptCode(script), countryCode(country) {}

// Never fails: "zh_Hant_TW" gives three codes, "es_ES.UTF-8@euro" is cut to "es_ES" first, and an
// empty name gives an empty language. Parts after the third are ignored.
Locale Locale::fromName(std::string_view name) {
  const auto cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  std::string parts[3];
  int count = 0;
  std::size_t start = 0;
  // The <= lets a trailing separator through: "en_" yields an empty second part, which ends up as
  // an empty country.
  while (start <= name.size() && count < 3) {
    const auto end = name.find_first_of("_-", start);
    // Without a further separator the count is huge, and substr clamps it to the rest of the name.
    parts[count++] = std::string(name.substr(start, end - start));
    // Must come before the step below: npos + 1 wraps to 0, and "en" would be read again into the
    // other parts.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string script;
  std::string country;
  if (count >= 2) {
    // Only the length decides. In "de_DE_1996" the second part has two letters, so it is the
    // country and the third part is dropped.
    if (parts[1].size() == 4) {
      script = parts[1];
      if (count == 3) country = parts[2];
    } else {
      country = parts[1];
    }
  }
  return Locale(parts[0], script, country);
}

std::string Locale::toString() const {
  std::string out = languageCode;
  if (!scriptCode.empty()) out += "_" + scriptCode;
  if (!countryCode.empty()) out += "_" + countryCode;
  return out;
}

}  // namespace tarvex
