// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex::testing {

/// A free TCP port for a server that a test stops and starts again on the
/// same port. It lies below the kernel's ephemeral range, so neither another
/// test's server on port 0 nor any outgoing connection can take it while the
/// server is down between two runs.
int restartablePort();

}  // namespace tarvex::testing
