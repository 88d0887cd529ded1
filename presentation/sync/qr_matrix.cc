// SPDX-License-Identifier: MIT
#include "presentation/sync/qr_matrix.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/platform/system_library.h"

namespace tarvex {
namespace {

// libqrencode is opened when the first code is made: only the pairing
// screens show one.
#define TARVEX_QRENCODE_FUNCTIONS(X) \
  X(QRcode_encodeData) \
  X(QRcode_free)
struct QrEncode {
  TARVEX_QRENCODE_FUNCTIONS(TARVEX_SYSTEM_FUNCTION)
};

const QrEncode& qrEncode() {
  return systemFunctions<QrEncode>("libqrencode.so.4", [](SystemLibrary& library, QrEncode& f) {
    TARVEX_QRENCODE_FUNCTIONS(TARVEX_BIND_SYSTEM_FUNCTION)
  });
}

QRecLevel qrLevelOf(QrErrorCorrection level) {
  switch (level) {
    case QrErrorCorrection::low: return QR_ECLEVEL_L;
    case QrErrorCorrection::medium: return QR_ECLEVEL_M;
    case QrErrorCorrection::quartile: return QR_ECLEVEL_Q;
    case QrErrorCorrection::high: return QR_ECLEVEL_H;
  }
  return QR_ECLEVEL_L;
}

}  // namespace

QrMatrix encodeQrMatrix(const std::string& text, QrErrorCorrection level) {
  // Version 0: the smallest that fits. As data, so that any byte is kept.
  const QrEncode& qr = qrEncode();
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      qr.QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                           qrLevelOf(level)),
      qr.QRcode_free);
  if (!code) throw std::runtime_error(std::string("The QR code could not be made: ") + std::strerror(errno));
  QrMatrix matrix;
  matrix.size = code->width;
  matrix.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

}  // namespace tarvex
