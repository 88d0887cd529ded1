// SPDX-License-Identifier: MIT
#pragma once
// What the updater's tests and benchmark serve: a release key made for the
// test (no key of the product is checked in), zip archives written with
// libarchive, and a local HTTPS server on a free loopback port with a
// certificate of its own that the service trusts by its pin. Each path
// answers what the test set (404 otherwise): a body, a status, a redirect.
#include <archive.h>
#include <archive_entry.h>
#include <libsoup/soup.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/server/transport/server_certificate.h"

namespace tarvex::testing {

class UpdateReleaseKey {
 public:
  UpdateReleaseKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

  std::string publicKeyHex() const {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
      hex += kDigits[raw[i] >> 4];
      hex += kDigits[raw[i] & 0x0F];
    }
    return hex;
  }

  std::string sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    signature.resize(length);
    return signature;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

/// One entry of a test archive.
struct UpdateArchiveEntry {
  enum class Kind { file, folder, symlink, hardlink, device };
  std::string name;
  std::string content;  // a file's bytes, a link's target
  Kind kind = Kind::file;
  bool executable = false;
  /// A file whose header leaves its size out (a zip then says it after the data).
  bool sizeUnstated = false;
};

/// An archive of the entries, in memory, in the format `setFormat` chooses.
inline std::string archiveOf(const std::vector<UpdateArchiveEntry>& entries, int (*setFormat)(archive*)) {
  std::string out;
  archive* writer = archive_write_new();
  setFormat(writer);
  std::size_t used = 0;
  std::size_t total = 1024 * 1024;
  for (const auto& e : entries) total += e.content.size() + 1024;
  std::vector<char> buffer(total * 2);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    switch (e.kind) {
      case UpdateArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, e.executable ? 0755 : 0644);
        if (!e.sizeUnstated) archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case UpdateArchiveEntry::Kind::folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case UpdateArchiveEntry::Kind::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case UpdateArchiveEntry::Kind::hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case UpdateArchiveEntry::Kind::device:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_perm(entry, 0644);
        break;
    }
    archive_write_header(writer, entry);
    if (e.kind == UpdateArchiveEntry::Kind::file && !e.content.empty())
      archive_write_data(writer, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  out.assign(buffer.data(), used);
  return out;
}

/// A zip of the entries (zip has no hard links or devices: those come out as plain files).
inline std::string zipOf(const std::vector<UpdateArchiveEntry>& entries) {
  return archiveOf(entries, &archive_write_set_format_zip);
}

/// A tar of the entries, which keeps every kind.
inline std::string tarOf(const std::vector<UpdateArchiveEntry>& entries) {
  return archiveOf(entries, &archive_write_set_format_pax_restricted);
}

inline std::string sha256Hex(std::string_view bytes) {
  unsigned char raw[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), raw, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[raw[i] >> 4];
    hex += kDigits[raw[i] & 0x0F];
  }
  return hex;
}

class UpdateTestServer {
 public:
  struct Answer {
    int status = 200;
    std::string body{};
    std::string location{};  // a redirect's target
    bool chunked = false;  // no declared length
    const char* staticBody = nullptr;  // served without a copy (benchmarks)
    std::size_t staticSize = 0;
    bool hold = false;  // never answered
  };

  explicit UpdateTestServer(const std::filesystem::path& folder)
      : certificate_(ServerCertificate::loadOrCreate(folder, "updates")) {
    server_ = soup_server_new("tls-certificate", certificate_.tlsCertificate(), nullptr);
    soup_server_add_handler(server_, nullptr, &UpdateTestServer::onRequest, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0,
                                  SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY),
                                  &error)) {
      throw std::runtime_error(error->message);
    }
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~UpdateTestServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  UpdateTestServer(const UpdateTestServer&) = delete;
  UpdateTestServer& operator=(const UpdateTestServer&) = delete;

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  const std::string& pin() const { return certificate_.fingerprint(); }

  void answer(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }
  void serve(const std::string& path, std::string body) { answers_[path] = Answer{200, std::move(body)}; }
  void redirect(const std::string& path, std::string location) {
    answers_[path] = Answer{302, {}, std::move(location)};
  }
  void forget(const std::string& path) { answers_.erase(path); }
  const std::vector<std::string>& asked() const { return asked_; }
  bool wasAsked(const std::string& path) const {
    return std::find(asked_.begin(), asked_.end(), path) != asked_.end();
  }
  void forgetAsked() { asked_.clear(); }

 private:
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<UpdateTestServer*>(data);
    self->asked_.push_back(path);
    // Closing the server says goodbye on each TLS connection with a blocking
    // write: on one whose client stopped reading a large body (a cancelled
    // download) it would wait for ever. Bounded, it gives up.
    if (GSocket* socket = soup_server_message_get_socket(message)) g_socket_set_timeout(socket, 2);
    const auto found = self->answers_.find(path);
    if (found == self->answers_.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    const Answer& answer = found->second;
    if (answer.hold) {
      soup_server_message_pause(message);
      return;
    }
    soup_server_message_set_status(message, answer.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (!answer.location.empty()) soup_message_headers_replace(headers, "Location", answer.location.c_str());
    if (answer.chunked) {
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      SoupMessageBody* body = soup_server_message_get_response_body(message);
      soup_message_body_append(body, SOUP_MEMORY_COPY, answer.body.data(), answer.body.size());
      soup_message_body_complete(body);
      return;
    }
    if (answer.staticBody)
      soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_STATIC, answer.staticBody,
                                       answer.staticSize);
    else
      soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY, answer.body.data(),
                                       answer.body.size());
  }

  ServerCertificate certificate_;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> asked_;
};

}  // namespace tarvex::testing
