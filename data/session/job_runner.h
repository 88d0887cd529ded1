// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "core/async/task.h"
#include "data/session/table_set.h"

namespace tarvex {

class DatabaseSession;

/// @brief What runs worker-side jobs over the database session, seen from
/// below the database object: table descriptions send their statements here.
/// AppDatabase is the one implementation (its run()).
class JobRunner {
 public:
  using Job = std::function<void(DatabaseSession&)>;

  /// Runs `job` on the worker without a transaction of its own; the tables in
  /// `writes` are announced once its writes have committed.
  virtual Task<void> runJob(TableSet writes, Job job) = 0;

 protected:
  ~JobRunner() = default;
};

}  // namespace tarvex
