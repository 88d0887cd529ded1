// SPDX-License-Identifier: MIT
#include "core/providers/provider.h"

namespace tarvex::detail {

// The disposer shares ownership, keeping the scope alive until disposal stops it.
void stopOnDispose(Ref& ref, std::shared_ptr<AsyncScope> scope) {
  ref.onDispose([scope = std::move(scope)] { scope->requestStop(); });
}

}  // namespace tarvex::detail
