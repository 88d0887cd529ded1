// SPDX-License-Identifier: MIT
#pragma once
// A plain HTTP server on a free loopback port that stands in for the demo
// photo services: every path answers 200 with a picture of `pictureSize`
// bytes that begins with the path, except the encyclopedia's query, which
// answers a lead image under "/lead/<title>" for every title asked (through
// the redirections the test sets). Paths in `refused` answer 404; `answers`
// replaces a path's body. Records each request's path and User-Agent.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvex::testing {

class LocalPictureServer {
 public:
  LocalPictureServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, &LocalPictureServer::onRequest, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0, SoupServerListenOptions(0), &error)) {
      ADD_FAILURE() << error->message;
      g_clear_error(&error);
    }
  }
  ~LocalPictureServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  LocalPictureServer(const LocalPictureServer&) = delete;
  LocalPictureServer& operator=(const LocalPictureServer&) = delete;

  std::string base() const {
    GSList* uris = soup_server_get_uris(server_);
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return "http://127.0.0.1:" + std::to_string(port);
  }

  std::size_t pictureSize = 600;
  std::set<std::string> refused;
  std::map<std::string, std::string> answers;
  /// Encyclopedia redirections, "from" to "to".
  std::vector<std::pair<std::string, std::string>> redirects;
  std::vector<std::string> paths;
  std::set<std::string> userAgents;

  /// The picture the server answers for `path`.
  std::string pictureFor(const std::string& path) const {
    std::string body = path;
    body.resize(std::max(pictureSize, body.size()), '#');
    return body;
  }

 private:
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query, gpointer data) {
    auto* self = static_cast<LocalPictureServer*>(data);
    self->paths.push_back(path);
    if (const char* agent = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "User-Agent"))
      self->userAgents.insert(agent);
    const std::string p = path;
    if (self->refused.contains(p)) {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
      return;
    }
    std::string body;
    if (const auto answer = self->answers.find(p); answer != self->answers.end()) {
      body = answer->second;
    } else if (p == "/w/api.php") {
      body = self->leadImages(query ? static_cast<const char*>(g_hash_table_lookup(query, "titles")) : nullptr);
    } else {
      body = self->pictureFor(p);
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY, body.data(), body.size());
  }

  std::string leadImages(const char* titles) const {
    nlohmann::json pages = nlohmann::json::array();
    nlohmann::json redirected = nlohmann::json::array();
    for (const auto& [from, to] : redirects) redirected.push_back({{"from", from}, {"to", to}});
    std::set<std::string> ends;
    std::string all = titles ? titles : "";
    for (std::size_t start = 0; start <= all.size();) {
      const std::size_t bar = std::min(all.find('|', start), all.size());
      std::string title = all.substr(start, bar - start);
      start = bar + 1;
      // Every title's last redirection target has a page with a lead image.
      for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [from, to] : redirects)
          if (from == title) {
            title = to;
            moved = true;
            break;
          }
      }
      if (!ends.insert(title).second) continue;
      std::string encoded;
      for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') encoded += '_';
        else if (byte < 0x80) encoded += c;
        else encoded += "%" + std::string(1, "0123456789ABCDEF"[byte >> 4]) + "0123456789ABCDEF"[byte & 0x0F];
      }
      pages.push_back({{"title", title}, {"thumbnail", {{"source", base() + "/lead/" + encoded}}}});
    }
    return nlohmann::json{{"query", {{"redirects", redirected}, {"pages", pages}}}}.dump();
  }

  SoupServer* server_ = nullptr;
};

}  // namespace tarvex::testing
