// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// Something that holds a text the user edits (a text field), read by the
/// dirty tracker.
class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual std::string currentText() const = 0;
};

}  // namespace tarvex
