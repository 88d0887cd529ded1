// SPDX-License-Identifier: MIT
#include "presentation/images/picture_files.h"

#include "core/async/worker.h"
#include "presentation/images/picture_rules.h"

namespace tarvex {
namespace {

// Decoding and scaling a large photograph takes long enough to be kept off
// the main loop; one thread serves every picker.
Worker& pictureWorker() {
  static Worker worker("pictures");
  return worker;
}

}  // namespace

Task<std::vector<PlatformImage>> loadPictureFiles(std::vector<std::filesystem::path> files) {
  auto loading = pictureWorker().run([files = std::move(files)] {
    std::vector<PlatformImage> pictures;
    pictures.reserve(files.size());
    for (const auto& file : files) pictures.push_back(preparedPicture(PlatformImage::fromPlatformFile(file)));
    return pictures;
  });
  co_return co_await std::move(loading);
}

Task<std::optional<Bytes>> loadLogoFile(std::filesystem::path file) {
  auto loading = pictureWorker().run([file = std::move(file)]() -> std::optional<Bytes> {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > kLogoFileReadLimit) return std::nullopt;
    const PlatformImage picture = PlatformImage::fromPlatformFile(file);
    return logoAsPng(picture.bytes, picture.name);
  });
  co_return co_await std::move(loading);
}

}  // namespace tarvex
