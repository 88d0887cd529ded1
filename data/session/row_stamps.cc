// SPDX-License-Identifier: MIT
#include "data/session/row_stamps.h"

#include <utility>

#include "core/utils/uuid.h"

namespace tarvex {

// Applies the two defaults at different times: a null clock is replaced here, so now() needs no
// check, while newId() tests its source on each call.
RowStamps::RowStamps(std::shared_ptr<Clock> clock, std::function<std::string()> newId)
    : clock_(clock ? std::move(clock) : systemClock()), newId_(std::move(newId)) {}

DateTime RowStamps::now() const { return DateTime::fromMicroseconds(clock_->nowMicroseconds(), false); }

std::string RowStamps::newId() const { return newId_ ? newId_() : generateUuid(); }

}  // namespace tarvex
