// SPDX-License-Identifier: MIT
#pragma once
// The profile's logic: how its sections are laid out by width, the user's
// own audit entries, and choosing a new picture.
#include <memory>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/tables/audit_logs.h"

namespace tarvex {

class FileChooser;
class ProviderContainer;

struct ProfileLayout {
  bool compact = false;     ///< below 600: plain sections, smaller avatar
  int outerMargin = 16;
  int sectionGap = 16;
  bool twoColumns = false;  ///< from 1024: modules in a right-hand column
  bool operator==(const ProfileLayout&) const = default;
};

ProfileLayout profileLayoutFor(int width);

/// The newest entries (at most 100) that name the user as their author.
extern const Family<StreamProvider<std::vector<AuditLog>>, std::string> ownAuditEntriesProvider;

/// Lets the user choose a picture and makes it the user's avatar: the file
/// is copied into the avatars folder (through a temporary file), the stored
/// name updated, the user's other pictures removed, the change audited and,
/// for the signed-in user, the held user updated. False when the chooser was
/// cancelled; failures pass to the caller, and the steps after the failing
/// one are not done (a failed store keeps the previous picture).
Task<bool> pickAndSaveAvatar(ProviderContainer& container, std::shared_ptr<FileChooser> chooser, std::string userId);

}  // namespace tarvex
