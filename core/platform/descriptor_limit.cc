// SPDX-License-Identifier: MIT
#include "core/platform/descriptor_limit.h"

#include <sys/resource.h>

#include <limits>

namespace tarvex {
namespace {

// Reads the soft limit on open descriptors and can raise it to the hard one; both entry points
// return 0 when getrlimit fails and otherwise convert here, where an unlimited or too large value
// becomes the largest size_t.
std::size_t asCount(rlim_t value) {
  if (value == RLIM_INFINITY || value > std::numeric_limits<std::size_t>::max())
    return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

}  // namespace

std::size_t raiseDescriptorLimit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != RLIM_INFINITY && (limit.rlim_max == RLIM_INFINITY || limit.rlim_cur < limit.rlim_max)) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // limit takes the raised value only on success, so a refused raise returns the old soft limit.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return asCount(limit.rlim_cur);
}

std::size_t descriptorLimit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  return asCount(limit.rlim_cur);
}

}  // namespace tarvex
