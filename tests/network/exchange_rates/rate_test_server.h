// SPDX-License-Identifier: MIT
#pragma once
// A local HTTPS rate service for tests: answers each request path with the
// status and body the test set for it (404 otherwise), or holds the answer
// back for ever, and records what it was asked. Loopback, a free port, a
// certificate of its own that clients trust by its pin.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "network/server/transport/server_certificate.h"

namespace tarvex::testing {

class RateTestServer {
 public:
  struct Seen {
    std::string path;   // with its query, as sent
    std::string authorization;
    std::size_t headerCount = 0;
  };

  explicit RateTestServer(const std::filesystem::path& folder)
      : certificate_(ServerCertificate::loadOrCreate(folder, "rates")) {
    server_ = soup_server_new("tls-certificate", certificate_.tlsCertificate(), nullptr);
    soup_server_add_handler(server_, nullptr, &RateTestServer::onRequest, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0, SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY), &error)) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
    }
  }
  ~RateTestServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  RateTestServer(const RateTestServer&) = delete;
  RateTestServer& operator=(const RateTestServer&) = delete;

  std::string origin() const {
    GSList* uris = soup_server_get_uris(server_);
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return "https://127.0.0.1:" + std::to_string(port);
  }
  const std::string& pin() const { return certificate_.fingerprint(); }

  /// `pathAndQuery` exactly as requested ("/latest?from=USD").
  void answer(const std::string& pathAndQuery, int status, std::string body) {
    answers_[pathAndQuery] = {status, std::move(body)};
  }
  void holdBack(const std::string& pathAndQuery) { held_.push_back(pathAndQuery); }
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  struct Answer {
    int status = 200;
    std::string body;
  };

  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<RateTestServer*>(data);
    GUri* uri = soup_server_message_get_uri(message);
    std::string full = path;
    if (const char* query = g_uri_get_query(uri)) full += std::string("?") + query;
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    const char* authorization = soup_message_headers_get_one(headers, "Authorization");
    Seen seen{full, authorization ? authorization : "", 0};
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) ++seen.headerCount;
    self->seen_.push_back(seen);
    for (const std::string& held : self->held_)
      if (held == full) {
        soup_server_message_pause(message);
        return;
      }
    auto found = self->answers_.find(full);
    const Answer answer = found == self->answers_.end() ? Answer{404, "{}"} : found->second;
    soup_server_message_set_status(message, answer.status, nullptr);
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
  }

  ServerCertificate certificate_;
  SoupServer* server_ = nullptr;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> held_;
  std::vector<Seen> seen_;
};

}  // namespace tarvex::testing
