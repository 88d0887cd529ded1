// SPDX-License-Identifier: MIT
#include "data/converters/images_list_converter.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/enums/enum_support.h"
#include "data/utils/base64.h"

namespace tarvex {

LazyDecodedImages::LazyDecodedImages(Bytes stored) : stored_(std::move(stored)) {}

std::shared_ptr<const LazyDecodedImages> LazyDecodedImages::ofImages(std::vector<Bytes> images) {
  auto list = std::shared_ptr<LazyDecodedImages>(new LazyDecodedImages());
  list->images_ = std::move(images);
  return list;
}

const std::vector<std::string>& LazyDecodedImages::strings() const {
  if (!strings_) {
    if (images_) {
      std::vector<std::string> encoded;
      encoded.reserve(images_->size());
      for (const Bytes& image : *images_) encoded.push_back(base64Encode(image));
      strings_ = std::move(encoded);
    } else {
      const auto parsed = nlohmann::json::parse(stored_.begin(), stored_.end());
      if (!parsed.is_array()) throw std::invalid_argument("Stored images are not a JSON array");
      std::vector<std::string> texts;
      texts.reserve(parsed.size());
      for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].is_string()) {
          texts.push_back(parsed[i].get<std::string>());
        } else {
          // Fails at the decoding of the images, not at the count.
          if (!firstNonText_) firstNonText_ = i;
          texts.emplace_back();
        }
      }
      strings_ = std::move(texts);
    }
  }
  return *strings_;
}

const std::vector<Bytes>& LazyDecodedImages::images() const {
  if (!images_) {
    const auto& texts = strings();
    std::vector<Bytes> decoded;
    decoded.reserve(texts.size());
    if (firstNonText_) {
      throw std::invalid_argument("Stored image " + std::to_string(*firstNonText_) + " is not a text");
    }
    for (const std::string& text : texts) decoded.push_back(base64Decode(text));
    images_ = std::move(decoded);
  }
  return *images_;
}

std::size_t LazyDecodedImages::size() const {
  std::lock_guard lock(mutex_);
  return images_ ? images_->size() : strings().size();
}

const Bytes& LazyDecodedImages::at(std::size_t index) const {
  std::lock_guard lock(mutex_);
  const auto& all = images();
  if (index >= all.size()) {
    throw std::out_of_range("Index out of range: " + std::to_string(index) + " (length " +
                            std::to_string(all.size()) + ")");
  }
  return all[index];
}

std::vector<Bytes> LazyDecodedImages::toVector() const {
  std::lock_guard lock(mutex_);
  return images();
}

Bytes LazyDecodedImages::toStored() const {
  std::lock_guard lock(mutex_);
  if (!images_ && !strings_) return stored_;
  nlohmann::json array = nlohmann::json::array();
  for (const std::string& text : strings()) array.push_back(text);
  const std::string json = array.dump();
  return Bytes(json.begin(), json.end());
}

bool LazyDecodedImages::stringsDecoded() const {
  std::lock_guard lock(mutex_);
  return strings_.has_value();
}

bool LazyDecodedImages::imagesDecoded() const {
  std::lock_guard lock(mutex_);
  return images_.has_value();
}

void LazyDecodedImages::set(std::size_t, Bytes) const {
  throw UnsupportedOperation(std::string(kImagesNotModifiableMessage));
}
void LazyDecodedImages::add(Bytes) const { throw UnsupportedOperation(std::string(kImagesNotModifiableMessage)); }
void LazyDecodedImages::setLength(std::size_t) const {
  throw UnsupportedOperation(std::string(kImagesNotModifiableMessage));
}
void LazyDecodedImages::removeAt(std::size_t) const {
  throw UnsupportedOperation(std::string(kImagesNotModifiableMessage));
}

ImageList::ImageList() : list_(LazyDecodedImages::ofImages({})) {}

ImageList::ImageList(std::vector<Bytes> images) : list_(LazyDecodedImages::ofImages(std::move(images))) {}

Bytes ImagesListConverter::toSql(const ImageList& images) { return images.list().toStored(); }

ImageList ImagesListConverter::fromSql(Bytes stored) {
  return ImageList(std::make_shared<const LazyDecodedImages>(std::move(stored)));
}

}  // namespace tarvex
