// SPDX-License-Identifier: MIT
#pragma once
// The filter of a list screen: a plain value set, empty at the start, held by
// a notifier. Each setter publishes the current state with its fields
// changed; clearAll goes back to the empty state.

#include <optional>
#include <string>
#include <utility>

#include "core/providers/notifier.h"
#include "data/types/date_time.h"

namespace tarvex {

template <class S>
class ListFilter : public Notifier<S> {
 public:
  ListFilter() : Notifier<S>(S{}) {}

  /// Exactly as typed: no trimming, no change of case.
  void setSearchQuery(std::string text) { setField(&S::searchQuery, std::move(text)); }
  /// Back to the start, the dates too.
  void clearAll() { this->setState(S{}); }

 protected:
  template <class Field, class Value>
  void setField(Field S::*field, Value value) {
    S next = this->state();
    next.*field = std::move(value);
    this->setState(std::move(next));
  }

  /// The bounds of a state with startDate and endDate, set together.
  void setDates(std::optional<DateTime> start, std::optional<DateTime> end) {
    S next = this->state();
    next.startDate = start;
    next.endDate = end;
    this->setState(std::move(next));
  }
};

}  // namespace tarvex
