// SPDX-License-Identifier: MIT
#include "network/client/certificate_pin.h"

#include <memory>

#include "network/sync/certificate_fingerprint.h"
#include "network/sync/soup_library.h"

namespace tarvex {

// Ties a TLS handshake to one fingerprint. A session without a certificate database leaves the
// verdict to the accept-certificate signal, which the check answers from its pin. The signal can
// only say yes or no, so a refusal is also recorded in the check. The sender turns that record
// into an exception with throwIfRefused after a failed send, and calls verifyPeer after a
// successful one.
CertificatePinMismatch::CertificatePinMismatch(const std::string& server, std::string expected,
                                               std::string presented)
    : std::runtime_error("El certificado del servidor en " + server +
                         " no es el esperado; la conexión se rechazó sin enviar nada. Huella recibida: " +
                         (presented.empty() ? std::string("ninguna") : presented)),
      expected_(std::move(expected)),
      presented_(std::move(presented)) {}

SoupSession* newPinnedSession() {
  SoupSession* session = libsoup().soup_session_new();
  libsoup().soup_session_set_tls_database(session, nullptr);
  return session;
}

std::string serverLabelOf(const std::string& url) {
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref);
  // An address that parses but has no host also comes back whole.
  if (!uri || !g_uri_get_host(uri.get())) return url;
  return std::string(g_uri_get_host(uri.get())) + ":" + std::to_string(g_uri_get_port(uri.get()));
}

CertificatePinCheck::CertificatePinCheck(SoupMessage* message, std::string pin)
    : message_(static_cast<SoupMessage*>(g_object_ref(message))), pin_(std::move(pin)) {
  handler_ = g_signal_connect(message_, "accept-certificate", G_CALLBACK(&CertificatePinCheck::onAcceptCertificate), this);
}

CertificatePinCheck::~CertificatePinCheck() {
  // The handler holds a bare pointer to this object and the message may live on with other owners,
  // so it is disconnected first.
  g_signal_handler_disconnect(message_, handler_);
  g_object_unref(message_);
}

int CertificatePinCheck::onAcceptCertificate(SoupMessage*, void* certificate, int, void* data) {
  auto* self = static_cast<CertificatePinCheck*>(data);
  const std::string presented = certificateFingerprint(static_cast<GTlsCertificate*>(certificate));
  // An empty pin is ruled out on its own, so that it cannot match an empty fingerprint.
  if (!self->pin_.empty() && presented == self->pin_) return TRUE;
  self->refused_ = presented;
  return FALSE;
}

void CertificatePinCheck::throwIfRefused(const std::string& server) const {
  // Tests whether a refusal was recorded, not its text: an empty fingerprint still counts as
  // refused.
  if (refused_) throw CertificatePinMismatch(server, pin_, *refused_);
}

void CertificatePinCheck::verifyPeer(const std::string& server) const {
  const std::string presented = certificateFingerprint(libsoup().soup_message_get_tls_peer_certificate(message_));
  if (pin_.empty() || presented != pin_) throw CertificatePinMismatch(server, pin_, presented);
}

}  // namespace tarvex
