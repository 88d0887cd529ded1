// SPDX-License-Identifier: MIT
#pragma once
// The user form's model: the values of a new or an edited account, its
// controls with their validators, the change tracker, the areas chosen for an
// area worker, and the save, which writes the user with the default modules
// of its role and its areas as one.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "data/models/user_view_model.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/forms/reason_field.h"
#include "presentation/forms/saving_notifier.h"

namespace tarvex {

class ProviderContainer;

struct UserFormModel {
  std::string name;
  std::optional<std::string> password;  ///< none when editing
  std::optional<UserRole> role;
  std::vector<TarvexModules> modules;
  std::vector<std::string> areaIds;

  static UserFormModel fromUserViewModel(const UserViewModel& user);
  bool operator==(const UserFormModel&) const = default;
};

/// An existing account to edit; no parameter means a new account.
struct UpsertUserParam {
  std::string id;
  UserFormModel user;

  static UpsertUserParam fromUserViewModel(const UserViewModel& user);
};

/// What the dialog shows besides the fields.
struct UserFormState {
  bool valid = false;
  /// A save is running: the save action is disabled until it ends.
  bool saving = false;
  /// The role is areaWorker: the area selector is shown.
  bool showsAreas = false;
  /// No area chosen (a notice only, the form stays valid).
  bool noAreaChosen = true;
  bool operator==(const UserFormState&) const = default;
};


/// True when this device writes through a server, which asks a reason for an
/// edit or a deletion of a user.
bool userWritesNeedReason(ProviderContainer& container);

class UserFormNotifier : public SavingNotifier<UserFormState> {
 public:
  /// Control names of the form group.
  static constexpr const char* kName = "name";
  static constexpr const char* kPassword = "password";
  static constexpr const char* kRole = "role";  ///< the role's stored name
  static constexpr const char* kModules = "modules";
  static constexpr const char* kAreaIds = "areaIds";

  UserFormNotifier(ProviderContainer& container, std::optional<UpsertUserParam> param);
  ~UserFormNotifier() override;

  bool editing() const { return param_.has_value(); }
  const std::shared_ptr<FormGroup>& form() const { return form_; }
  const std::shared_ptr<DirtyTracker>& tracker() const { return tracker_; }
  std::shared_ptr<FormControl<std::string>> name() const;
  std::shared_ptr<FormControl<std::string>> password() const;
  std::optional<UserRole> role() const;
  std::vector<std::string> areaIds() const;

  /// The role chosen in the list: its default modules come with it.
  void chooseRole(UserRole role);
  /// Adds the area at the end when selected and absent, removes it when not.
  void toggleArea(const std::string& areaId, bool selected);

  /// Writes the account (the default modules of the chosen role; the areas
  /// only for an area worker). `reason` goes to a server with an edit.
  /// Refused while a save runs or the form is invalid (false). On success the
  /// tracker is reset and true given; failures arrive as AppException.
  Task<bool> save(std::optional<std::string> reason = std::nullopt);

 private:
  void refresh();

  ProviderContainer& container_;
  std::optional<UpsertUserParam> param_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  SubscriptionBag changes_;
};

}  // namespace tarvex
