// SPDX-License-Identifier: MIT
#pragma once
// A network-connectivity source that a test feeds: change() delivers a list
// of connection kinds to whoever listens, as the machine's monitor would.
#include <exception>
#include <utility>

#include "core/platform/network_connectivity.h"
#include "core/streams/stream.h"

namespace tarvex::testing {

class FedConnectivity final : public NetworkConnectivity {
 public:
  Stream<ConnectionKinds> changes() const override { return changes_.stream(); }

  void change(ConnectionKinds kinds) { changes_.add(std::move(kinds)); }
  void fail(std::exception_ptr error) { changes_.addError(std::move(error)); }
  bool watched() const { return changes_.hasListener(); }

 private:
  StreamController<ConnectionKinds> changes_ = StreamController<ConnectionKinds>::broadcast();
};

}  // namespace tarvex::testing
