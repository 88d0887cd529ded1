// SPDX-License-Identifier: MIT
#pragma once

#include <libsoup/soup.h>

namespace tarvex {

/// The libsoup functions the network layer calls, bound from the library when
/// the network is first used rather than loaded with the program: libsoup
/// brings a dozen libraries of its own (HTTP/2, the public suffix list,
/// Kerberos, brotli), none of which the first screen needs. Its types, enums
/// and constants come from its headers as before. Its type macros (SOUP_TYPE_*,
/// SOUP_IS_*, the checked casts) call the library's *_get_type: the network
/// code casts with static_cast and names a bound *_get_type where it needs one.
struct LibSoup {
  decltype(&::soup_message_add_flags) soup_message_add_flags = nullptr;
  decltype(&::soup_message_get_request_headers) soup_message_get_request_headers = nullptr;
  decltype(&::soup_message_get_response_headers) soup_message_get_response_headers = nullptr;
  decltype(&::soup_message_get_status) soup_message_get_status = nullptr;
  decltype(&::soup_message_get_tls_peer_certificate) soup_message_get_tls_peer_certificate = nullptr;
  decltype(&::soup_message_headers_get_content_length) soup_message_headers_get_content_length = nullptr;
  decltype(&::soup_message_headers_get_encoding) soup_message_headers_get_encoding = nullptr;
  decltype(&::soup_message_headers_get_list) soup_message_headers_get_list = nullptr;
  decltype(&::soup_message_headers_get_one) soup_message_headers_get_one = nullptr;
  decltype(&::soup_message_headers_remove) soup_message_headers_remove = nullptr;
  decltype(&::soup_message_headers_replace) soup_message_headers_replace = nullptr;
  decltype(&::soup_message_new) soup_message_new = nullptr;
  decltype(&::soup_server_accept_iostream) soup_server_accept_iostream = nullptr;
  decltype(&::soup_server_add_handler) soup_server_add_handler = nullptr;
  decltype(&::soup_server_add_websocket_handler) soup_server_add_websocket_handler = nullptr;
  decltype(&::soup_server_disconnect) soup_server_disconnect = nullptr;
  decltype(&::soup_server_message_get_method) soup_server_message_get_method = nullptr;
  decltype(&::soup_server_message_get_remote_address) soup_server_message_get_remote_address = nullptr;
  decltype(&::soup_server_message_get_remote_host) soup_server_message_get_remote_host = nullptr;
  decltype(&::soup_server_message_get_request_headers) soup_server_message_get_request_headers = nullptr;
  decltype(&::soup_server_message_get_response_headers) soup_server_message_get_response_headers = nullptr;
  decltype(&::soup_server_message_get_status) soup_server_message_get_status = nullptr;
  decltype(&::soup_server_message_pause) soup_server_message_pause = nullptr;
  decltype(&::soup_server_message_set_response) soup_server_message_set_response = nullptr;
  decltype(&::soup_server_message_set_status) soup_server_message_set_status = nullptr;
  decltype(&::soup_server_message_unpause) soup_server_message_unpause = nullptr;
  decltype(&::soup_server_new) soup_server_new = nullptr;
  decltype(&::soup_server_remove_websocket_extension) soup_server_remove_websocket_extension = nullptr;
  decltype(&::soup_session_abort) soup_session_abort = nullptr;
  decltype(&::soup_session_new) soup_session_new = nullptr;
  decltype(&::soup_session_send_async) soup_session_send_async = nullptr;
  decltype(&::soup_session_send_finish) soup_session_send_finish = nullptr;
  decltype(&::soup_session_set_timeout) soup_session_set_timeout = nullptr;
  decltype(&::soup_session_set_tls_database) soup_session_set_tls_database = nullptr;
  decltype(&::soup_session_set_user_agent) soup_session_set_user_agent = nullptr;
  decltype(&::soup_session_websocket_connect_async) soup_session_websocket_connect_async = nullptr;
  decltype(&::soup_session_websocket_connect_finish) soup_session_websocket_connect_finish = nullptr;
  decltype(&::soup_websocket_connection_close) soup_websocket_connection_close = nullptr;
  decltype(&::soup_websocket_connection_get_close_code) soup_websocket_connection_get_close_code = nullptr;
  decltype(&::soup_websocket_connection_get_close_data) soup_websocket_connection_get_close_data = nullptr;
  decltype(&::soup_websocket_connection_get_io_stream) soup_websocket_connection_get_io_stream = nullptr;
  decltype(&::soup_websocket_connection_get_state) soup_websocket_connection_get_state = nullptr;
  decltype(&::soup_websocket_connection_send_text) soup_websocket_connection_send_text = nullptr;
  decltype(&::soup_websocket_connection_set_keepalive_interval) soup_websocket_connection_set_keepalive_interval = nullptr;
  decltype(&::soup_websocket_connection_set_max_incoming_payload_size) soup_websocket_connection_set_max_incoming_payload_size = nullptr;
  decltype(&::soup_websocket_extension_deflate_get_type) soup_websocket_extension_deflate_get_type = nullptr;
};

/// The table, bound on the first call. Throws std::runtime_error naming what
/// is missing when libsoup (or one of its functions) is not there.
const LibSoup& libsoup();

}  // namespace tarvex
