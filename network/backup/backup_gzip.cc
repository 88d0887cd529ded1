// SPDX-License-Identifier: MIT
#include "network/backup/backup_gzip.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace tarvex {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 15 bits of window, the gzip wrapper
constexpr int kLevel = 6;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

// Kept behind a pointer so the z_stream has a fixed address: zlib's internal state refers back to
// it.
struct GzipWriter::State {
  z_stream stream{};
  Bytes out;
  bool finished = false;

  void pump(int flush) {
    std::array<unsigned char, kChunk> buffer;
    int result = Z_OK;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) throw GzipError("The backup could not be compressed");
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  }
};

GzipWriter::GzipWriter() : state_(std::make_unique<State>()) {
  if (deflateInit2(&state_->stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw GzipError("The backup's compressor did not start");
  }
}

GzipWriter::~GzipWriter() { deflateEnd(&state_->stream); }

void GzipWriter::append(std::string_view text) {
  if (state_->finished) throw std::logic_error("GzipWriter::append after finish");
  while (!text.empty()) {
    // zlib counts input in a uInt, so longer text goes in pieces: with 32 bits, 5 GiB is fed as
    // 4294967295 bytes and then 1073741825.
    const std::size_t piece = std::min<std::size_t>(text.size(), std::numeric_limits<uInt>::max());
    state_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    state_->stream.avail_in = static_cast<uInt>(piece);
    state_->pump(Z_NO_FLUSH);
    text.remove_prefix(piece);
  }
}

Bytes GzipWriter::finish() {
  if (state_->finished) throw std::logic_error("GzipWriter::finish called twice");
  state_->stream.next_in = nullptr;
  state_->stream.avail_in = 0;
  state_->pump(Z_FINISH);
  state_->finished = true;
  // The bytes are moved out, so the writer is spent; finished makes later calls throw.
  return std::move(state_->out);
}

bool looksGzipped(const Bytes& bytes) { return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

std::string gunzip(const Bytes& bytes, std::size_t maxBytes) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) throw GzipError("The decompressor did not start");
  // Releases the decompressor on every way out, the throws below included.
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};

  std::string text;
  std::array<char, kChunk> buffer;
  std::size_t offset = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0 && offset < bytes.size()) {
      const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, std::numeric_limits<uInt>::max());
      stream.next_in = const_cast<Bytef*>(bytes.data() + offset);
      stream.avail_in = static_cast<uInt>(piece);
      offset += piece;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR is not in this list because it only says that no progress was possible; it is
    // judged below, once the input is known to be used up.
    if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
      throw GzipError("The gzip data is damaged");
    }
    const std::size_t produced = buffer.size() - stream.avail_out;
    // Tested before appending, so the text never grows past maxBytes; exactly maxBytes is
    // accepted.
    if (text.size() + produced > maxBytes) throw GzipError("The backup decompresses beyond its size limit");
    text.append(buffer.data(), produced);
    // Empty input ends here as well: there is nothing to feed, and inflate can make no progress.
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && offset == bytes.size()) {
      throw GzipError("The gzip data ends before its stream does");
    }
  }
  // Only one gzip stream is accepted, so a second one joined to the first is refused.
  if (stream.avail_in != 0 || offset != bytes.size()) throw GzipError("The gzip data goes on after its stream");
  return text;
}

}  // namespace tarvex
