// SPDX-License-Identifier: MIT
#include "features/common/theme/bundled_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "features/support/bundled_theme_assets.h"

namespace tarvex {
namespace {

using widgettest::bundleDataDir;

// Checks that Pango resolves the theme's font descriptions to files inside the bundle and that the
// listed icon code points come out as visible glyphs of the icon font. Fonts are registered with
// the process, not with a context, so contexts made later through the default font map can see
// them. The glyph test registers nothing itself and needs the icon font to be available to Pango
// already. Pango and GLib objects are held by a unique_ptr that drops one reference, while font
// descriptions, which are not GObjects, are freed by hand.
template <typename T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// The caller owns the returned context. The default font map behind it belongs to Pango and is not
// released here.
GObjectPtr<PangoContext> newFontContext() {
  return GObjectPtr<PangoContext>(pango_font_map_create_context(pango_cairo_font_map_get_default()));
}

// The file of the font Pango picks for a description.
std::string fileOfFont(const std::string& description) {
  auto context = newFontContext();
  PangoFontDescription* wanted = pango_font_description_from_string(description.c_str());
  GObjectPtr<PangoFont> font(pango_context_load_font(context.get(), wanted));
  pango_font_description_free(wanted);
  // A fontconfig pattern exists only on fonts of the fontconfig backend, so another backend, or no
  // font, gives an empty string.
  if (!font || !PANGO_IS_FC_FONT(font.get())) return {};
  FcChar8* file = nullptr;
  FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(font.get())), FC_FILE, 0, &file);
  // The file name belongs to the font's pattern, so it is copied into the returned string before
  // the font is released.
  return file ? reinterpret_cast<const char*>(file) : "";
}

TEST(BundledFonts, PangoFindsPoppinsInTheBundleAtEachWeightTheThemeUses) {
  ASSERT_TRUE(registerBundledFonts(bundleDataDir()));
  struct Case {
    const char* description;
    const char* file;
  };
  for (const Case& c : std::vector<Case>{{"Poppins 14px", "Poppins-Regular.ttf"},
                                         {"Poppins Medium 14px", "Poppins-Medium.ttf"},
                                         {"Poppins Semi-Bold 14px", "Poppins-SemiBold.ttf"},
                                         {"Poppins Bold 14px", "Poppins-Bold.ttf"}}) {
    const std::filesystem::path expected = bundleDataDir() / "fonts" / "poppins" / c.file;
    // Pango substitutes a near match for a missing font, so comparing the whole path is what
    // catches a fallback or a copy installed elsewhere.
    EXPECT_EQ(std::filesystem::path(fileOfFont(c.description)), expected) << c.description;
  }
  EXPECT_EQ(std::filesystem::path(fileOfFont("MaterialIcons 24px")),
            bundleDataDir() / "fonts" / "material_icons" / "MaterialIcons-Regular.ttf");
}

std::vector<gunichar> mappedCodePoints() {
  std::ifstream list(bundleDataDir() / "fonts" / "material_icons" / "code_points.tsv");
  std::vector<gunichar> codes;
  std::string line;
  // The text before the first tab is read as hexadecimal: "F2AC", a tab and a name give 0xF2AC. A
  // line without a tab is parsed whole, and text that is not hexadecimal makes stoul throw.
  while (std::getline(list, line))
    if (!line.empty() && line[0] != '#') codes.push_back(static_cast<gunichar>(std::stoul(line.substr(0, line.find('\t')), nullptr, 16)));
  return codes;
}

TEST(BundledFonts, EveryMappedCodePointDrawsAGlyphOfTheIconFont) {
  const std::vector<gunichar> codes = mappedCodePoints();
  // A list that cannot be opened comes back empty, and the loop below would then pass without
  // checking anything.
  ASSERT_GT(codes.size(), 466u);
  auto context = newFontContext();
  GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
  PangoFontDescription* icons = pango_font_description_from_string("MaterialIcons 24px");
  pango_layout_set_font_description(layout.get(), icons);
  pango_font_description_free(icons);
  for (gunichar code : codes) {
    // g_unichar_to_utf8 writes at most six bytes and no terminator. The zeroed buffer supplies it,
    // which the length of -1 below relies on.
    char utf8[8] = {};
    g_unichar_to_utf8(code, utf8);
    pango_layout_set_text(layout.get(), utf8, -1);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << std::hex << code;
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    EXPECT_TRUE(ink.width > 0 && ink.height > 0) << std::hex << code << " is blank";
    // Drawn by the icon font itself, not by a fallback that happens to have the character.
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    // The run carries the font chosen after fallback, whereas the layout's own description would
    // still name the requested family.
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
      PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
      EXPECT_STREQ(pango_font_description_get_family(used), "MaterialIcons") << std::hex << code;
      pango_font_description_free(used);
    } else {
      ADD_FAILURE() << std::hex << code << " made no run";
    }
    pango_layout_iter_free(iter);
  }
}

TEST(BundledFonts, AFolderWithoutFontsIsReported) {
  EXPECT_FALSE(registerBundledFonts(bundleDataDir() / "no-such-folder"));
  EXPECT_FALSE(registerBundledFonts(bundleDataDir() / "icons"));  // has no fonts/ inside
}

}  // namespace
}  // namespace tarvex
