// SPDX-License-Identifier: MIT
#pragma once
// The text of a backup file handed to the JSON reader a piece at a time:
// inflated from gzip (the file starts with its signature) or the file's own
// bytes. The text is never held whole, and a reader can bound how far it may
// read, so a small file that inflates without end costs no memory.
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "data/types/bytes.h"

namespace tarvex {

/// The text ended before the file did; thrown out of the reader itself, so
/// the reader never quotes its last token (a value as long as the limit) in
/// an error of its own.
class BackupTextEnded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BackupTextBuffer : public std::streambuf {
 public:
  /// `maxBytes`: the most text the file may give in all.
  BackupTextBuffer(const Bytes& bytes, std::size_t maxBytes);
  ~BackupTextBuffer() override;
  BackupTextBuffer(const BackupTextBuffer&) = delete;
  BackupTextBuffer& operator=(const BackupTextBuffer&) = delete;

  /// The bytes of text the reader has taken so far.
  std::size_t consumed() const;
  /// The text ends for the reader once `position` bytes have been handed
  /// over; reading on throws BackupTextEnded.
  void limitTo(std::size_t position) { limit_ = position; }
  void unlimit() { limit_ = std::numeric_limits<std::size_t>::max(); }

 protected:
  int_type underflow() override;

 private:
  struct Inflater;
  /// @throw BackupTextEnded for damaged gzip, bytes after its stream, the
  ///        cap or the reader's limit.
  [[noreturn]] void fail(const std::string& reason);

  const Bytes& bytes_;
  std::size_t maxBytes_;
  std::size_t limit_ = std::numeric_limits<std::size_t>::max();
  std::unique_ptr<Inflater> inflater_;  // null for a plain file
  std::size_t plainOffset_ = 0;
  std::size_t delivered_ = 0;  // bytes placed in the get area so far
  std::unique_ptr<char[]> piece_;
  bool ended_ = false;
};

}  // namespace tarvex
