// SPDX-License-Identifier: MIT
#include "presentation/sync/qr_matrix.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tarvex {
namespace {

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
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        qrLevelOf(level)),
      &QRcode_free);
  if (!code) throw std::runtime_error(std::string("The QR code could not be made: ") + std::strerror(errno));
  QrMatrix matrix;
  matrix.size = code->width;
  matrix.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

}  // namespace tarvex
