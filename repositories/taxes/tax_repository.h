// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/taxes.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The taxes, each a percentage, optionally limited to a period.
class TaxRepository {
 public:
  virtual ~TaxRepository() = default;

  /// Stores the tax under its own id; the answer carries that id.
  virtual Task<CommandResult> create(Tax tax) = 0;
  /// Writes the tax's fields over the stored row (its creation time stays).
  virtual Task<CommandResult> update(Tax tax) = 0;
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  virtual Task<std::optional<Tax>> getById(std::string id) = 0;
  /// Every tax, by name, again after every change.
  virtual Stream<std::vector<Tax>> watchAll() = 0;
  /// The taxes in force (active, started or without a start, not ended or
  /// without an end), by name, again after every change and whenever a tax's
  /// validity starts or ends.
  virtual Stream<std::vector<Tax>> watchActiveTaxes() = 0;
};

}  // namespace tarvex
