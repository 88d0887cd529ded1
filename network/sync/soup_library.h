// SPDX-License-Identifier: MIT
#pragma once

#include <libsoup/soup.h>

#include "core/platform/system_library.h"

namespace tarvex {

/// The libsoup functions the network layer calls, bound from the library when
/// the network is first used rather than loaded with the program: libsoup
/// brings a dozen libraries of its own (HTTP/2, the public suffix list,
/// Kerberos, brotli), none of which the first screen needs. Its types, enums
/// and constants come from its headers as before. Its type macros (SOUP_TYPE_*,
/// SOUP_IS_*, the checked casts) call the library's *_get_type: the network
/// code casts with static_cast and names a bound *_get_type where it needs one.
#define TARVEX_LIBSOUP_FUNCTIONS(X) \
  X(soup_message_add_flags) \
  X(soup_message_get_request_headers) \
  X(soup_message_get_response_headers) \
  X(soup_message_get_status) \
  X(soup_message_get_tls_peer_certificate) \
  X(soup_message_headers_get_content_length) \
  X(soup_message_headers_get_encoding) \
  X(soup_message_headers_get_list) \
  X(soup_message_headers_get_one) \
  X(soup_message_headers_remove) \
  X(soup_message_headers_replace) \
  X(soup_message_new) \
  X(soup_server_accept_iostream) \
  X(soup_server_add_handler) \
  X(soup_server_add_websocket_handler) \
  X(soup_server_disconnect) \
  X(soup_server_message_get_method) \
  X(soup_server_message_get_remote_address) \
  X(soup_server_message_get_remote_host) \
  X(soup_server_message_get_request_headers) \
  X(soup_server_message_get_response_headers) \
  X(soup_server_message_get_status) \
  X(soup_server_message_pause) \
  X(soup_server_message_set_response) \
  X(soup_server_message_set_status) \
  X(soup_server_message_unpause) \
  X(soup_server_new) \
  X(soup_server_remove_websocket_extension) \
  X(soup_session_abort) \
  X(soup_session_new) \
  X(soup_session_send_async) \
  X(soup_session_send_finish) \
  X(soup_session_set_timeout) \
  X(soup_session_set_tls_database) \
  X(soup_session_set_user_agent) \
  X(soup_session_websocket_connect_async) \
  X(soup_session_websocket_connect_finish) \
  X(soup_websocket_connection_close) \
  X(soup_websocket_connection_get_close_code) \
  X(soup_websocket_connection_get_close_data) \
  X(soup_websocket_connection_get_io_stream) \
  X(soup_websocket_connection_get_state) \
  X(soup_websocket_connection_send_text) \
  X(soup_websocket_connection_set_keepalive_interval) \
  X(soup_websocket_connection_set_max_incoming_payload_size) \
  X(soup_websocket_extension_deflate_get_type)
struct LibSoup {
  TARVEX_LIBSOUP_FUNCTIONS(TARVEX_SYSTEM_FUNCTION)
};

/// The table, bound on the first call. Throws std::runtime_error naming what
/// is missing when libsoup (or one of its functions) is not there.
const LibSoup& libsoup();

}  // namespace tarvex
