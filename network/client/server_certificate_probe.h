// SPDX-License-Identifier: MIT
#pragma once
// The certificate a sync server shows, read before the first connection so
// that the user can compare its fingerprint with the one on the server's
// dashboard and pin it. Nothing is sent to the server: the TLS handshake is
// refused once the certificate has been seen.
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/task.h"

namespace tarvex {

/// The SHA-256 fingerprint ("3F:A0:…") of the certificate the server at
/// host:port presents.
/// @throw std::runtime_error for the user when nothing answers on the port
/// (checkServerPort), or with the transport's error when no TLS server
/// answers there; TimeoutError after `timeout`.
Task<std::string> readServerCertificateFingerprint(std::string host, int port, std::shared_ptr<Clock> clock,
                                                   Clock::Duration timeout);

}  // namespace tarvex
