// SPDX-License-Identifier: MIT
#pragma once
// What the general settings tab writes: the business texts and amounts, the
// appearance, and the business logo, all through the settings repository of
// the current operation mode.
#include <cstddef>
#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

/// The most bytes of the stored logo (the PNG, before base64).
inline constexpr std::size_t kLogoStoredBytesLimit = 512000;
/// The same limit as the refusal message states it.
inline constexpr int kLogoStoredKilobytesShown = 500;

enum class BusinessNameSave { saved, blankRefused };
enum class LogoPick { cancelled, stored, tooLarge };

class GeneralSettingsActions {
 public:
  explicit GeneralSettingsActions(ProviderContainer& container) : container_(container) {}

  /// Stores the text as given. Uses this object only until its first
  /// suspension, so a screen may start it and go. A failing write reaches
  /// the caller.
  Task<void> save(std::string key, std::string value);
  /// Stores the name as typed unless it is blank after trimming; a blank one
  /// leaves the stored name as it was.
  Task<BusinessNameSave> saveBusinessName(std::string typed);
  /// Asks for one picture (fileChooserProvider), decodes it, caps its size
  /// and stores it as PNG in base64 under "businessLogo"; a result above
  /// kLogoStoredBytesLimit is refused and nothing is stored. A file that
  /// cannot be read or is no picture fails.
  Task<LogoPick> pickLogo();
  /// Removes the key (never stores an empty text).
  Task<void> removeLogo();

 private:
  ProviderContainer& container_;
};

}  // namespace tarvex
