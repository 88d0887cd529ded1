// SPDX-License-Identifier: MIT
#pragma once
// Pictures read from files the user picked or dropped, made ready to store.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "repositories/images/platform_image.h"

namespace tarvex {

/// Reads every file in full and prepares it (presentation/images/picture_rules.h)
/// on the pictures' own thread; all of them, in order, or the first failure:
/// std::runtime_error for a file that cannot be read, Refusal (notAPicture)
/// for one that is no picture.
Task<std::vector<PlatformImage>> loadPictureFiles(std::vector<std::filesystem::path> files);

/// The most bytes of a file taken as a logo before it is decoded.
inline constexpr std::uintmax_t kLogoFileReadLimit = 32u * 1024u * 1024u;

/// The file as the business logo is stored (logoAsPng), on the pictures'
/// thread; none when the file is larger than kLogoFileReadLimit. Fails with
/// std::runtime_error for a file that cannot be read and Refusal
/// (notAPicture) for one that is no picture.
Task<std::optional<Bytes>> loadLogoFile(std::filesystem::path file);

}  // namespace tarvex
