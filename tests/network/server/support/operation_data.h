// SPDX-License-Identifier: MIT
#pragma once
// What a canonical operation's data is, whether it came as a tree or, as the
// server reads rows back, as compact JSON text.
#include "core/values/json_parse.h"
#include "network/sync/operation.h"

namespace tarvex::testing {

/// The operation's data as a tree; null without data.
inline Json dataOf(const Operation& op) {
  if (op.data) return *op.data;
  if (op.dataText) return parseJson(*op.dataText);
  return nullptr;
}

inline bool hasData(const Operation& op) { return op.data || op.dataText; }

}  // namespace tarvex::testing
