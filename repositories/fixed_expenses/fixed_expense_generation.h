// SPDX-License-Identifier: MIT
#pragma once

#include "core/providers/provider.h"

namespace tarvex {

/// Whether this device turns the due dates of the fixed expenses into
/// expenses on its own database: a server or a device on its own does; a
/// client does not, it asks its server to book what is due for the whole
/// shop (FixedExpenseRepository::bookDueOnServer), so that the server decides
/// and no due date is booked twice. The generator asks this before each run;
/// a change of the operation mode changes the answer.
extern const Provider<bool> fixedExpenseGenerationProvider;

}  // namespace tarvex
