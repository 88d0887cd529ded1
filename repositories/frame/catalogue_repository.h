// SPDX-License-Identifier: MIT
#pragma once
// The five operations every catalogue of plain records offers (currencies,
// customers, suppliers, categories, payment methods): an area's interface
// derives from it and adds what only it does. What a create answers, which
// fields an update writes and the order of the lists are the area's own and
// said there.

#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "network/sync/command_result.h"

namespace tarvex {

template <class R>
class CatalogueRepository {
 public:
  using Row = R;

  virtual ~CatalogueRepository() = default;

  virtual Task<CommandResult> create(Row row) = 0;
  virtual Task<CommandResult> update(Row row) = 0;
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  virtual Task<std::vector<Row>> getAll() = 0;
  /// The list again after every change.
  virtual Stream<std::vector<Row>> watchAll() = 0;
};

}  // namespace tarvex
