// SPDX-License-Identifier: MIT
#pragma once
// The one pin check of the sync client's TLS connections (the WebSocket and
// the HTTP requests): a connection trusts exactly the certificate whose
// fingerprint the client pinned. A server that shows any other certificate is
// refused during the TLS handshake, before anything is written to it.
#include <optional>
#include <stdexcept>
#include <string>

typedef struct _SoupMessage SoupMessage;
typedef struct _SoupSession SoupSession;

namespace tarvex {

/// The server showed a certificate other than the pinned one (or no pin was
/// given); nothing was sent to it.
class CertificatePinMismatch : public std::runtime_error {
 public:
  CertificatePinMismatch(const std::string& server, std::string expected, std::string presented);
  const std::string& expected() const noexcept { return expected_; }
  const std::string& presented() const noexcept { return presented_; }

 private:
  std::string expected_;
  std::string presented_;
};

/// A new session (the caller owns the reference) that trusts no certificate
/// authority, so that every certificate goes through the pin check, even one
/// that some authority signed.
SoupSession* newPinnedSession();

/// "host:port" of an address, for messages; the address itself when it does
/// not parse.
std::string serverLabelOf(const std::string& url);

/// Pins one message: while this object lives, the message's TLS handshake
/// accepts only the certificate of fingerprint `pin` (an empty pin accepts
/// none). Main loop only; keep it alive until the message is done.
class CertificatePinCheck {
 public:
  CertificatePinCheck(SoupMessage* message, std::string pin);
  ~CertificatePinCheck();
  CertificatePinCheck(const CertificatePinCheck&) = delete;
  CertificatePinCheck& operator=(const CertificatePinCheck&) = delete;

  /// The fingerprint the server showed when the handshake refused it.
  const std::optional<std::string>& refusedCertificate() const noexcept { return refused_; }
  /// @throw CertificatePinMismatch when the handshake refused the certificate.
  void throwIfRefused(const std::string& server) const;
  /// Once the handshake is done: @throw CertificatePinMismatch unless the
  /// message's peer certificate is the pinned one.
  void verifyPeer(const std::string& server) const;

 private:
  static int onAcceptCertificate(SoupMessage*, void* certificate, int errors, void* self);

  SoupMessage* message_;
  unsigned long handler_ = 0;
  std::string pin_;
  std::optional<std::string> refused_;
};

}  // namespace tarvex
