// SPDX-License-Identifier: MIT
#include "network/client/sync_server_address.h"

#include <glib.h>

#include <stdexcept>

namespace tarvex {

SyncServerAddress SyncServerAddress::parse(const std::string& url) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &error);
  if (!uri) {
    const std::string reason = error ? error->message : "unreadable";
    g_clear_error(&error);
    throw std::invalid_argument("Invalid server address \"" + url + "\": " + reason);
  }
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const char* host = g_uri_get_host(uri);
  SyncServerAddress address;
  address.host = host ? host : "";
  address.port = g_uri_get_port(uri);
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  // The getters return pointers into uri, so each part is copied before it is released.
  g_uri_unref(uri);

  const bool secure = scheme == "wss" || scheme == "https";
  if ((!secure && scheme != "ws" && scheme != "http") || address.host.empty())
    throw std::invalid_argument("Invalid server address \"" + url + "\": expected ws://host:port/ws");
  if (address.port < 0) address.port = secure ? 443 : 80;
  address.path = path.empty() ? "/ws" : path;
  return address;
}

std::string SyncServerAddress::secureWebSocketUrl() const {
  char* joined = g_uri_join(G_URI_FLAGS_NONE, "wss", nullptr, host.c_str(), port, path.c_str(), nullptr, nullptr);
  std::string url = joined ? joined : "";
  g_free(joined);
  return url;
}

}  // namespace tarvex
