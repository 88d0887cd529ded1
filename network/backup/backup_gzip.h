// SPDX-License-Identifier: MIT
#pragma once
// The gzip stream of a backup file (RFC 1952): written a piece at a time, so
// the file's text is never held whole beside its tables, and read back with
// a cap on the decompressed size, so a small hostile file cannot fill memory.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/types/bytes.h"

namespace tarvex {

/// A stream that is not gzip, is cut short, carries bytes after its end or
/// would decompress beyond the cap.
class GzipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Deflate level 6, memory level 8, the default strategy, window bits 15.
class GzipWriter {
 public:
  GzipWriter();
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  void append(std::string_view text);
  /// Ends the stream and hands over its bytes; the writer takes nothing more.
  Bytes finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// True when the bytes start with the gzip signature 0x1F 0x8B.
bool looksGzipped(const Bytes& bytes);

/// The decompressed text of one gzip member.
/// @throw GzipError for a stream that does not decompress, is truncated, has
///        data after its end or would exceed `maxBytes`.
std::string gunzip(const Bytes& bytes, std::size_t maxBytes);

}  // namespace tarvex
