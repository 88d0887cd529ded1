// SPDX-License-Identifier: MIT
#pragma once

#include "core/providers/provider.h"

namespace tarvex {

/// Whether this device turns the due dates of the fixed expenses into
/// expenses: a server or a device on its own does; a client never does, as
/// its server does it for the whole shop (two terminals generating would book
/// each due date twice). The generator asks this before each run; a change
/// of the operation mode changes the answer.
extern const Provider<bool> fixedExpenseGenerationProvider;

}  // namespace tarvex
