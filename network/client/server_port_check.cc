// SPDX-License-Identifier: MIT
#include "network/client/server_port_check.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <stop_token>

#include "core/async/cancellation.h"
#include "core/async/completion.h"
#include "core/utils/app_logger.h"
#include "network/client/call_cancellable.h"

namespace tarvex {
namespace {

// Runs one GIO connect attempt as a coroutine step and turns its result into a plain return,
// OperationCancelled or a runtime_error worded for the user. checkServerPort starts the connect
// and suspends on Outcome's completer; onConnected fills in the flags and the system's text, then
// completes it. The coroutine and the callback share the Outcome through a shared_ptr, so it lives
// until both have let go of it.
struct Outcome {
  Completer<void> done;
  bool connected = false;
  bool cancelled = false;
  std::string message;
  bool refused = false;
};

void onConnected(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the heap-allocated shared_ptr passed as user data, so the callback's reference is
  // released on each way out.
  std::unique_ptr<std::shared_ptr<Outcome>> holder(static_cast<std::shared_ptr<Outcome>*>(data));
  Outcome& outcome = **holder;
  GError* error = nullptr;
  GSocketConnection* connection = g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, &error);
  if (connection) {
    outcome.connected = true;
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  } else {
    // g_error_matches accepts a null error and answers false, so both flags can be read before the
    // null check on the message.
    outcome.cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    outcome.refused = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED);
    outcome.message = error ? error->message : "unknown error";
    g_clear_error(&error);
  }
  // Completed last: the waiting coroutine reads the other fields once it resumes.
  outcome.done.complete();
}

// Whether the system's text names a refused connection: nothing listens on
// the port (the server is not running there).
bool namesRefusedConnection(const std::string& text) {
  // The system's text may be translated, so it is compared with both the English wording and
  // g_strerror's wording for the current locale.
  return text.find("Connection refused") != std::string::npos ||
         text.find(g_strerror(ECONNREFUSED)) != std::string::npos;
}

struct PortCheckUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

Task<void> checkServerPort(std::string host, int port, std::shared_ptr<Clock> clock, Clock::Duration timeout,
                           GCancellable* outer) {
  const std::string where = host + ":" + std::to_string(port);
  AppLogger::debug("Pre-check TCP to " + where);

  std::unique_ptr<GSocketClient, PortCheckUnref> client(g_socket_client_new());
  CallCancellable cancellable(outer, *clock, timeout);
  cancellable.cancelOnStop(co_await currentStopToken());

  auto outcome = std::make_shared<Outcome>();
  g_socket_client_connect_to_host_async(client.get(), host.c_str(), static_cast<guint16>(port), cancellable.get(),
                                        &onConnected,
                                        new std::shared_ptr<Outcome>(outcome));
  co_await outcome->done.task();
  cancellable.endDeadline();

  if (outcome->connected) {
    AppLogger::debug("TCP pre-check OK to " + where);
    co_return;
  }
  // The deadline and a caller's cancel both arrive as G_IO_ERROR_CANCELLED; timedOut() tells them
  // apart, and only the deadline becomes a message for the user.
  if (outcome->cancelled && cancellable.timedOut()) {
    AppLogger::debug("TCP pre-check timeout to " + where);
    throw std::runtime_error("El servidor en " + where + " no responde. Verifica la IP, el puerto y el firewall.");
  }
  if (outcome->cancelled) throw OperationCancelled();
  AppLogger::debug("TCP pre-check failed: " + outcome->message);
  if (outcome->refused || namesRefusedConnection(outcome->message))
    throw std::runtime_error("No se pudo conectar al servidor en " + where +
                             ". Verifica que el servidor esté ejecutándose.");
  throw std::runtime_error("No se puede alcanzar el servidor en " + where + ". Verifica la IP y el firewall (" +
                           outcome->message + ")");
}

}  // namespace tarvex
