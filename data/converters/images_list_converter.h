// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/types/bytes.h"

namespace tarvex {

/// The refusal of any change to a stored image list.
inline constexpr std::string_view kImagesNotModifiableMessage =
    "Las imágenes de la DB no son modificables en el lugar: reemplazá la lista completa.";

/// @brief A read-only list of images over the stored column bytes.
///
/// Decodes in two stages, each once and then kept: size() parses the stored
/// UTF-8 JSON into its Base64 strings; the first element read decodes every
/// string into bytes. Building it never fails; a broken stored value fails the
/// first size() or element read. Changes throw UnsupportedOperation with
/// kImagesNotModifiableMessage. Safe to read from several threads.
class LazyDecodedImages {
 public:
  /// Over stored bytes (the column's BLOB).
  explicit LazyDecodedImages(Bytes stored);
  /// Over images at hand (written by the program): nothing to decode.
  static std::shared_ptr<const LazyDecodedImages> ofImages(std::vector<Bytes> images);

  /// @throw nlohmann::json::exception / std::invalid_argument for a broken stored value.
  std::size_t size() const;
  /// @throw std::out_of_range outside 0..size()-1; decoding errors as above.
  const Bytes& at(std::size_t index) const;
  const Bytes& operator[](std::size_t index) const { return at(index); }
  /// A copy of every image, in order.
  std::vector<Bytes> toVector() const;

  /// The stored form: the UTF-8 JSON array of Base64 strings.
  Bytes toStored() const;

  /// Whether each decoding stage has run (for tests and diagnostics).
  bool stringsDecoded() const;
  bool imagesDecoded() const;

  // The list is read-only: each of these throws UnsupportedOperation.
  [[noreturn]] void set(std::size_t index, Bytes image) const;
  [[noreturn]] void add(Bytes image) const;
  [[noreturn]] void setLength(std::size_t length) const;
  [[noreturn]] void removeAt(std::size_t index) const;

 private:
  LazyDecodedImages() = default;
  const std::vector<std::string>& strings() const;  // lock held
  const std::vector<Bytes>& images() const;         // lock held

  Bytes stored_;
  mutable std::mutex mutex_;
  mutable std::optional<std::vector<std::string>> strings_;
  mutable std::optional<std::vector<Bytes>> images_;
  mutable std::optional<std::size_t> firstNonText_;
};

/// @brief The images of a product or ingredient row: a shared read-only list.
///
/// Copies of a row share one list; two lists are equal only when they are the
/// same list (image bytes are never compared or hashed).
class ImageList {
 public:
  /// An empty list.
  ImageList();
  explicit ImageList(std::vector<Bytes> images);
  explicit ImageList(std::shared_ptr<const LazyDecodedImages> list) : list_(std::move(list)) {}

  std::size_t size() const { return list_->size(); }
  bool empty() const { return size() == 0; }
  const Bytes& at(std::size_t index) const { return list_->at(index); }
  std::vector<Bytes> toVector() const { return list_->toVector(); }
  const LazyDecodedImages& list() const noexcept { return *list_; }

  bool operator==(const ImageList& other) const noexcept { return list_ == other.list_; }
  std::size_t hash() const noexcept { return std::hash<const void*>()(list_.get()); }

 private:
  std::shared_ptr<const LazyDecodedImages> list_;
};

/// @brief The column converter of `images`: a list to its BLOB and back.
struct ImagesListConverter {
  /// UTF-8 JSON array of standard Base64 strings; an empty list is "[]".
  static Bytes toSql(const ImageList& images);
  /// A lazy list over the bytes: nothing is decoded here and it never fails.
  static ImageList fromSql(Bytes stored);
};

}  // namespace tarvex
