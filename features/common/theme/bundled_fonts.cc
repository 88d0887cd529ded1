// SPDX-License-Identifier: MIT
#include "features/common/theme/bundled_fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <system_error>

#include "core/utils/app_logger.h"

namespace tarvex {

bool registerBundledFonts(const std::filesystem::path& dataDir) {
  const std::filesystem::path fonts = dataDir / "fonts";
  std::error_code error;
  if (!std::filesystem::is_directory(fonts, error)) {
    AppLogger::warning("Bundled fonts not found in " + fonts.string());
    return false;
  }
  // Adds the folder and its subfolders to the current configuration, the one
  // Pango's font map uses.
  if (FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(fonts.c_str())) != FcTrue) {
    AppLogger::warning("Fontconfig refused the bundled fonts in " + fonts.string());
    return false;
  }
  // A font map that has already matched fonts keeps its answers until told.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return true;
}

}  // namespace tarvex
