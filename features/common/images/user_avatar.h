// SPDX-License-Identifier: MIT
#pragma once
// The user's round picture in the app bars, the menu drawer and the profile:
// the user's picture file when there is one that decodes, else the initials.
// Names: "user-avatar", with "user-avatar-picture" or "user-avatar-initials".
#include <gtkmm/box.h>

#include <optional>

#include "data/models/user_view_model.h"
#include "presentation/images/avatar_rules.h"

namespace tarvex {

class ProviderContainer;

class UserAvatar : public Gtk::Box {
 public:
  /// Without a kit size the diameter decides it (presentation/images/avatar_rules.h).
  UserAvatar(ProviderContainer& container, const UserViewModel& user, double diameter,
             std::optional<AvatarKitSize> kitSize = std::nullopt, bool border = false);

  /// Diameter 32, the small kit size, no border.
  static UserAvatar* small(ProviderContainer& container, const UserViewModel& user);
  /// Diameter 40, the medium kit size, no border.
  static UserAvatar* medium(ProviderContainer& container, const UserViewModel& user);

  bool showsPicture() const { return showsPicture_; }
  AvatarKitSize kitSize() const { return kitSize_; }

 private:
  AvatarKitSize kitSize_;
  bool showsPicture_ = false;
};

}  // namespace tarvex
