// SPDX-License-Identifier: MIT
#include "network/sync/soup_library.h"

#include "core/platform/system_library.h"

namespace tarvex {

const LibSoup& libsoup() {
  return systemFunctions<LibSoup>("libsoup-3.0.so.0", [](SystemLibrary& library, LibSoup& f) {
    library.bind(f.soup_message_add_flags, "soup_message_add_flags");
    library.bind(f.soup_message_get_request_headers, "soup_message_get_request_headers");
    library.bind(f.soup_message_get_response_headers, "soup_message_get_response_headers");
    library.bind(f.soup_message_get_status, "soup_message_get_status");
    library.bind(f.soup_message_get_tls_peer_certificate, "soup_message_get_tls_peer_certificate");
    library.bind(f.soup_message_headers_get_content_length, "soup_message_headers_get_content_length");
    library.bind(f.soup_message_headers_get_encoding, "soup_message_headers_get_encoding");
    library.bind(f.soup_message_headers_get_list, "soup_message_headers_get_list");
    library.bind(f.soup_message_headers_get_one, "soup_message_headers_get_one");
    library.bind(f.soup_message_headers_remove, "soup_message_headers_remove");
    library.bind(f.soup_message_headers_replace, "soup_message_headers_replace");
    library.bind(f.soup_message_new, "soup_message_new");
    library.bind(f.soup_server_accept_iostream, "soup_server_accept_iostream");
    library.bind(f.soup_server_add_handler, "soup_server_add_handler");
    library.bind(f.soup_server_add_websocket_handler, "soup_server_add_websocket_handler");
    library.bind(f.soup_server_disconnect, "soup_server_disconnect");
    library.bind(f.soup_server_message_get_method, "soup_server_message_get_method");
    library.bind(f.soup_server_message_get_remote_address, "soup_server_message_get_remote_address");
    library.bind(f.soup_server_message_get_remote_host, "soup_server_message_get_remote_host");
    library.bind(f.soup_server_message_get_request_headers, "soup_server_message_get_request_headers");
    library.bind(f.soup_server_message_get_response_headers, "soup_server_message_get_response_headers");
    library.bind(f.soup_server_message_get_status, "soup_server_message_get_status");
    library.bind(f.soup_server_message_pause, "soup_server_message_pause");
    library.bind(f.soup_server_message_set_response, "soup_server_message_set_response");
    library.bind(f.soup_server_message_set_status, "soup_server_message_set_status");
    library.bind(f.soup_server_message_unpause, "soup_server_message_unpause");
    library.bind(f.soup_server_new, "soup_server_new");
    library.bind(f.soup_server_remove_websocket_extension, "soup_server_remove_websocket_extension");
    library.bind(f.soup_session_abort, "soup_session_abort");
    library.bind(f.soup_session_new, "soup_session_new");
    library.bind(f.soup_session_send_async, "soup_session_send_async");
    library.bind(f.soup_session_send_finish, "soup_session_send_finish");
    library.bind(f.soup_session_set_timeout, "soup_session_set_timeout");
    library.bind(f.soup_session_set_tls_database, "soup_session_set_tls_database");
    library.bind(f.soup_session_set_user_agent, "soup_session_set_user_agent");
    library.bind(f.soup_session_websocket_connect_async, "soup_session_websocket_connect_async");
    library.bind(f.soup_session_websocket_connect_finish, "soup_session_websocket_connect_finish");
    library.bind(f.soup_websocket_connection_close, "soup_websocket_connection_close");
    library.bind(f.soup_websocket_connection_get_close_code, "soup_websocket_connection_get_close_code");
    library.bind(f.soup_websocket_connection_get_close_data, "soup_websocket_connection_get_close_data");
    library.bind(f.soup_websocket_connection_get_io_stream, "soup_websocket_connection_get_io_stream");
    library.bind(f.soup_websocket_connection_get_state, "soup_websocket_connection_get_state");
    library.bind(f.soup_websocket_connection_send_text, "soup_websocket_connection_send_text");
    library.bind(f.soup_websocket_connection_set_keepalive_interval, "soup_websocket_connection_set_keepalive_interval");
    library.bind(f.soup_websocket_connection_set_max_incoming_payload_size, "soup_websocket_connection_set_max_incoming_payload_size");
    library.bind(f.soup_websocket_extension_deflate_get_type, "soup_websocket_extension_deflate_get_type");
  });
}

}  // namespace tarvex
