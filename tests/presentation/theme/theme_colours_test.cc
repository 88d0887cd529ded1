// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "presentation/theme/tarvex_gradients.h"
#include "presentation/theme/theme_css.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

constexpr ThemeBrightness kBothBrightnesses[] = {ThemeBrightness::light, ThemeBrightness::dark};

TEST(ThemeColours, ReadableOnPicksDarkTextOnlyAboveALuminanceOfThreeTenths) {
  struct Case {
    Argb background;
    Argb text;
  };
  // Dark text needs a luminance above 0.3. The dark primary, at about 0.32, passes narrowly and
  // gets dark text, while the light primary, at about 0.14, gets white. The last row is white with
  // an alpha of 0 and is still judged as white.
  for (const Case& c : std::vector<Case>{
           {0xFFA64F32, 0xFFFFFFFF},  // light primary
           {0xFFF4F3EE, 0xFF141413},  // light surface
           {0xFFD1876D, 0xFF141413},  // dark primary: luminance 0.32
           {0xFF047857, 0xFFFFFFFF},
           {0xFF000000, 0xFFFFFFFF},
           {0x00FFFFFF, 0xFF141413},  // the alpha does not count
       })
    EXPECT_EQ(readableOn(c.background), c.text) << std::hex << c.background;
  // The token gives the same answers as readableOn does for the two primary colours above, so text
  // and fill stay matched in both brightnesses.
  EXPECT_EQ(themeColour("readable_on_primary", ThemeBrightness::light), 0xFFFFFFFFu);
  EXPECT_EQ(themeColour("readable_on_primary", ThemeBrightness::dark), 0xFF141413u);
}

TEST(ThemeColours, TheBrandGradientEndsSeventyPercentOfTheWayFromPrimaryToTertiary) {
  EXPECT_EQ(brandGradient(ThemeBrightness::light), (BrandGradient{0xFFA64F32, 0xFF356C4C}));
  EXPECT_EQ(brandGradient(ThemeBrightness::dark), (BrandGradient{0xFFD1876D, 0xFF63BC8C}));
  // From black to white the step is easy to follow: 0.7 of 255 is 178.5, rounded to 179, which is
  // 0xB3 in each channel. The alpha stays at 0xFF.
  EXPECT_EQ(brandGradientOf(0xFF000000, 0xFFFFFFFF).end, 0xFFB3B3B3u);
}

TEST(ThemeColours, SnackbarFillsTakeTheThemesOpacityInPlaceOfTheTokens) {
  // Info fills with the inverted text colour, the others with the overlay
  // surface, whose dark value is itself translucent (0xCC000000).
  for (const char* fill : {"snackbar_fill_info", "snackbar_fill_success", "snackbar_fill_warning", "snackbar_fill_error"}) {
    EXPECT_EQ(themeColour(fill, ThemeBrightness::light), 0xC7FFFFFFu) << fill;
    // The theme's opacity replaces the 0xCC of the overlay surface. Multiplying the two would give
    // a lower alpha than 0xB8.
    EXPECT_EQ(themeColour(fill, ThemeBrightness::dark), 0xB8000000u) << fill;
  }
}

TEST(ThemeColours, AnUnknownTokenIsRefused) {
  // A misspelt token throws instead of falling back to some colour, so the mistake shows at its
  // first use.
  EXPECT_THROW(themeColour("primery", ThemeBrightness::light), std::out_of_range);
}

// What the shared widgets rely on the theme to define.
const std::vector<std::string> kRequiredTokens = {
    "primary", "on_primary", "primary_container", "on_primary_container", "secondary", "on_secondary",
    "secondary_container", "on_secondary_container", "tertiary", "on_tertiary", "tertiary_container",
    "on_tertiary_container", "error", "on_error", "error_container", "on_error_container", "surface", "on_surface",
    "surface_dim", "surface_bright", "surface_container_lowest", "surface_container_low", "surface_container",
    "surface_container_high", "surface_container_highest", "on_surface_variant", "outline", "outline_variant",
    "shadow", "scrim", "inverse_surface", "on_inverse_surface", "inverse_primary", "surface_tint",
    "text_primary", "text_secondary", "text_success", "text_destructive", "text_inverted", "overlay_surface",
    "border_primary", "border_secondary", "shadow_soft", "warning_amber", "snackbar_fill_info",
    "snackbar_fill_success", "snackbar_fill_warning", "snackbar_fill_error", "card_surface", "rail_background",
    "nav_inactive", "readable_on_primary", "brand_start", "brand_end", "disabled", "dialog_barrier",
    "popover_barrier"};

// Reads the colour definitions back out of the generated CSS as a map from name to value. A name
// defined twice keeps only its last value, so the map ends up smaller than the number of
// definitions; the size check in the next test relies on that.
std::map<std::string, std::string> definedColours(const std::string& css) {
  std::map<std::string, std::string> defined;
  // Names may hold only lower-case letters and underscores. A token with a digit or a capital
  // would not be found here and would count as missing.
  const std::regex definition(R"(@define-color ([a-z_]+) ([^;]+);)");
  for (auto it = std::sregex_iterator(css.begin(), css.end(), definition); it != std::sregex_iterator(); ++it)
    defined[(*it)[1]] = (*it)[2];
  return defined;
}

TEST(ThemeCss, DefinesEveryTokenOnceInBothBrightnessesAndUsesNoOther) {
  for (ThemeBrightness brightness : kBothBrightnesses) {
    // The text is kept in a named variable because the regex iterators below point into it.
    const std::string css = themeCss(brightness);
    const auto defined = definedColours(css);
    for (const std::string& token : kRequiredTokens) EXPECT_TRUE(defined.contains(token)) << token;
    EXPECT_EQ(defined.size(), themeTokens().size()) << "a token defined twice";
    // Every colour value is one GTK reads: #rrggbb or rgba with a decimal point.
    const std::regex value(R"(#[0-9a-f]{6}|rgba\(\d{1,3},\d{1,3},\d{1,3},0\.\d{3}\))");
    // The whole value must match. The rgba form takes an opacity below 1 with exactly three
    // decimals, so a decimal comma from a locale would fail here.
    for (const auto& [name, text] : defined) EXPECT_TRUE(std::regex_match(text, value)) << name << ": " << text;
    // Every @name the rules use is defined.
    const std::regex reference(R"(@([a-z_]+))");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), reference); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      // The pattern stops at a hyphen, so each "@define-color" is found as "define", which is a
      // keyword and not a token.
      if (name != "define") {
        EXPECT_TRUE(defined.contains(name)) << "@" << name;
      }
    }
  }
}

TEST(ThemeCss, OnlyTheColoursChangeWithTheBrightness) {
  // Removes each definition together with its line end, which leaves only the rules that use the
  // colours.
  auto withoutDefinitions = [](std::string css) {
    return std::regex_replace(css, std::regex(R"(@define-color [^\n]*\n)"), "");
  };
  const std::string light = themeCss(ThemeBrightness::light);
  // The two sheets must differ as a whole first; otherwise the equality below would also hold if
  // the brightness had no effect at all.
  EXPECT_NE(light, themeCss(ThemeBrightness::dark));
  EXPECT_EQ(withoutDefinitions(light), withoutDefinitions(themeCss(ThemeBrightness::dark)));
  EXPECT_NE(light.find("@define-color primary #a64f32;"), std::string::npos);
  EXPECT_NE(light.find("@define-color text_secondary rgba(0,0,0,0.702);"), std::string::npos);
  // Letter spacing is written in pixels: -0.64px is -0.02 of the 32px size, and in the next rule
  // 0.22px is 0.02 of 11px.
  EXPECT_NE(light.find(".display-large { font-family: Poppins; font-size: 32px; font-weight: 700; letter-spacing: -0.64px; }"),
            std::string::npos);
  EXPECT_NE(light.find(".label-small { font-family: Poppins; font-size: 11px; font-weight: 500; letter-spacing: 0.22px; }"),
            std::string::npos);
}

// Widgets and screens name colours only as @tokens: a literal colour in a
// CSS fragment would not follow the brightness.
TEST(ThemeCss, NoWidgetOrScreenWritesAColourLiteral) {
  // Climbs from this source file through theme, presentation and tests to the project root. The
  // sources must therefore still lie at the path the compiler was given when the test runs.
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  // Six or eight hex digits after a # count as a colour, and so does rgb or rgba followed by a
  // parenthesis. The word boundary keeps a longer run of letters or digits from matching.
  const std::regex literal(R"(#[0-9a-fA-F]{6}\b|#[0-9a-fA-F]{8}\b|\brgba?\s*\()");
  int scanned = 0;
  for (const char* folder : {"features", "app"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cc" && extension != ".h") continue;
      // Lines are searched as raw text, so a colour written in a code comment fails the test as
      // well.
      std::ifstream file(entry.path());
      std::string line;
      for (int number = 1; std::getline(file, line); ++number)
        EXPECT_FALSE(std::regex_search(line, literal)) << entry.path().string() << ":" << number << ": " << line;
      ++scanned;
    }
  }
  // Without this count the test would pass when the folders hold no source files.
  EXPECT_GT(scanned, 0) << "no sources under " << root;
}

}  // namespace
}  // namespace tarvex
