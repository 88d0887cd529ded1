// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace tarvex {

/// Makes the fonts under `dataDir`/fonts (Poppins, the icon font
/// MaterialIcons) known to fontconfig for this process and has Pango look
/// again, so text set in those families finds them whatever the machine has
/// installed. False, with a log line, when the folder is missing or
/// fontconfig refuses it; the interface then falls back to the system's fonts.
bool registerBundledFonts(const std::filesystem::path& dataDir);

}  // namespace tarvex
