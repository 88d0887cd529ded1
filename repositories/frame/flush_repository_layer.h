// SPDX-License-Identifier: MIT
#pragma once

namespace tarvex {

class ProviderContainer;
class Ref;

/// Reads the operation mode and then the 25 mode-dependent repositories
/// (payroll is the same in every mode), so that each is rebuilt for the new
/// mode before the caller's next step. Called right after the mode is set,
/// and when a client's connection comes up. Invalidates nothing itself; the
/// first failing read's error passes unchanged and nothing after it is read.
void flushRepositoryLayer(ProviderContainer& container);
void flushRepositoryLayer(Ref& ref);

}  // namespace tarvex
