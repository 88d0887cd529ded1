// SPDX-License-Identifier: MIT
#include "network/backup/backup_text_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "network/backup/backup_gzip.h"

namespace tarvex {
namespace backup_text {

// Feeds a stream reader from the backup's bytes through one 64 KiB piece that underflow() refills,
// by copying or by inflating. The constructor picks the way from the signature, and each refill
// counts into delivered_, on which consumed(), the reader's limit and the total cap all rest.
// Errors go through fail(), which also leaves the buffer at its end. The bytes are held by
// reference and must outlive the buffer.
constexpr int kInflateWindowBits = 15 + 16;  // 15 bits of window, the gzip wrapper
constexpr std::size_t kTextPiece = 64 * 1024;

}  // namespace backup_text

struct BackupTextBuffer::Inflater {
  z_stream stream{};
  bool started = false;
  bool streamEnded = false;
  std::size_t given = 0;  // bytes of the file handed to zlib

  // inflateEnd() belongs only to a stream whose initialisation succeeded.
  ~Inflater() {
    if (started) inflateEnd(&stream);
  }
};

BackupTextBuffer::BackupTextBuffer(const Bytes& bytes, std::size_t maxBytes)
    : bytes_(bytes), maxBytes_(maxBytes), piece_(std::make_unique<char[]>(backup_text::kTextPiece)) {
  if (looksGzipped(bytes)) {
    inflater_ = std::make_unique<Inflater>();
    // A failed start is only noted here; the first underflow() reports it.
    inflater_->started = inflateInit2(&inflater_->stream, backup_text::kInflateWindowBits) == Z_OK;
  }
  // An empty get area makes the first read call underflow().
  setg(piece_.get(), piece_.get(), piece_.get());
}

BackupTextBuffer::~BackupTextBuffer() = default;

// With 65536 bytes delivered and 536 still unread, the reader has taken 65000.
std::size_t BackupTextBuffer::consumed() const { return delivered_ - static_cast<std::size_t>(egptr() - gptr()); }

void BackupTextBuffer::fail(const std::string& reason) {
  ended_ = true;
  setg(piece_.get(), piece_.get(), piece_.get());
  throw BackupTextEnded(reason);
}

BackupTextBuffer::int_type BackupTextBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  if (!inflater_ ? plainOffset_ == bytes_.size() : inflater_->streamEnded) {
    ended_ = true;
    return traits_type::eof();
  }
  if (inflater_ && !inflater_->started) fail("The decompressor did not start");
  if (delivered_ >= limit_) fail("a value or a row is longer than a backup holds");

  // Never past the reader's limit, so it holds to the byte.
  const std::size_t room = std::min(backup_text::kTextPiece, limit_ - delivered_);
  std::size_t produced = 0;
  if (!inflater_) {
    produced = std::min(room, bytes_.size() - plainOffset_);
    std::memcpy(piece_.get(), bytes_.data() + plainOffset_, produced);
    plainOffset_ += produced;
  } else {
    z_stream& stream = inflater_->stream;
    std::size_t& given = inflater_->given;
    // One inflate() call may take input, such as the gzip header, without giving any text, and
    // returning then would look like the end.
    while (produced == 0 && !inflater_->streamEnded) {
      if (stream.avail_in == 0 && given < bytes_.size()) {
        stream.next_in = const_cast<Bytef*>(bytes_.data() + given);
        // zlib counts input in a uInt, so a large file is handed over in portions of at most 1
        // GiB.
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes_.size() - given, 1u << 30));
        given += stream.avail_in;
      }
      stream.next_out = reinterpret_cast<Bytef*>(piece_.get());
      stream.avail_out = static_cast<uInt>(room);
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
        fail("The gzip data is damaged");
      }
      produced = room - stream.avail_out;
      if (result == Z_STREAM_END) {
        inflater_->streamEnded = true;
        if (stream.avail_in != 0 || given != bytes_.size()) fail("The gzip data goes on after its stream");
      } else if (produced == 0 && stream.avail_in == 0 && given == bytes_.size()) {
        fail("The gzip data ends before its stream does");
      }
    }
  }
  if (produced == 0) {
    ended_ = true;
    return traits_type::eof();
  }
  // Checked before setg(), so a piece that crosses the cap never reaches the reader; text of
  // exactly maxBytes_ passes.
  if (delivered_ + produced > maxBytes_) fail("The backup decompresses beyond its size limit");
  delivered_ += produced;
  setg(piece_.get(), piece_.get(), piece_.get() + produced);
  return traits_type::to_int_type(*gptr());
}

}  // namespace tarvex
