// SPDX-License-Identifier: MIT
#include "presentation/users/user_form_model.h"

#include <algorithm>
#include <utility>

#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "data/enums/enum_support.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/forms/form_validators.h"
#include "repositories/users/user_providers.h"

namespace tarvex {
namespace {

using TextList = std::vector<std::string>;

// A name or password of blanks only is no value.
FormValidator<std::string> requiredText() {
  // The result is a message key, or none when the value passes. Trimming serves the test alone: "
  // " is refused, while " Ana " passes and stays in the control with its blanks.
  return [](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value || trimWhiteSpace(*value).empty()) return Validators::requiredKey;
    return std::nullopt;
  };
}

// An absent list and an empty one fail alike, so the modules control needs at least one entry for
// the form to be valid.
FormValidator<TextList> atLeastOne() {
  return [](const std::optional<TextList>& value) -> std::optional<std::string> {
    if (!value || value->empty()) return Validators::requiredKey;
    return std::nullopt;
  };
}

TextList moduleNames(std::span<const TarvexModules> modules) {
  TextList names;
  for (const TarvexModules module : modules) names.emplace_back(enumName(module));
  return names;
}

// Copies the role's defaults into a list of its own, the type the create and update arguments are
// filled with in save.
std::vector<TarvexModules> defaultModulesOf(UserRole role) {
  const auto modules = defaultModules(role);
  return {modules.begin(), modules.end()};
}

}  // namespace

// The password stays none: an edit starts with an empty password field, and save's update does not
// send one.
UserFormModel UserFormModel::fromUserViewModel(const UserViewModel& user) {
  return UserFormModel{.name = user.name,
                       .password = std::nullopt,
                       .role = user.role,
                       .modules = user.modules,
                       .areaIds = user.areaIds};
}

// The id is kept beside the form's values because no control holds it; save takes it from here to
// address the update.
UpsertUserParam UpsertUserParam::fromUserViewModel(const UserViewModel& user) {
  return UpsertUserParam{.id = user.id, .user = UserFormModel::fromUserViewModel(user)};
}

// The mode is read at the moment of the call, so a caller that needs the current answer has to ask
// again after the mode changes.
bool userWritesNeedReason(ProviderContainer& container) {
  return container.read(syncModeProvider) == SyncOperationMode::client;
}

// Builds the form in a fixed order: controls with their starting values, the extra rules of a new
// account, the tracker's baseline, then the listeners. Because the listeners come last, filling in
// the starting values does not run refresh.
UserFormNotifier::UserFormNotifier(ProviderContainer& container, std::optional<UpsertUserParam> param)
    : SavingNotifier(UserFormState{}), container_(container), param_(std::move(param)) {
  // Reads param_, not param, which the initializer list has already moved from.
  const UserFormModel initial = param_ ? param_->user : UserFormModel{};
  std::optional<std::string> roleName;
  // The role control holds the enum's name as text. With no role it holds no value, so its
  // required validator fails until one is chosen.
  if (initial.role) roleName = std::string(enumName(*initial.role));
  form_ = std::make_shared<FormGroup>();
  form_->add(kName, std::make_shared<FormControl<std::string>>(initial.name, std::vector{requiredText(), Validators::maxLength()}));
  // No validator here: when editing, an empty password must not make the form invalid. A new
  // account gets its rule below.
  form_->add(kPassword, std::make_shared<FormControl<std::string>>(initial.password.value_or("")));
  form_->add(kRole, std::make_shared<FormControl<std::string>>(
                        roleName, std::vector{Validators::required<std::string>()}));
  form_->add(kModules, std::make_shared<FormControl<TextList>>(moduleNames(initial.modules), std::vector{atLeastOne()}));
  form_->add(kAreaIds, std::make_shared<FormControl<TextList>>(initial.areaIds));
  if (!param_) {
    // A new account: a password is needed, and the modules start as the
    // role's (a cashier's while no role is chosen). Before the tracker's
    // baseline, so none of this counts as a change.
    password()->setValidators({requiredText()});
    form_->controlAs<TextList>(kModules)->setValue(moduleNames(defaultModules(initial.role.value_or(UserRole::cashier))));
  }
  tracker_ = DirtyTracker::forForm(form_);
  for (const auto& [controlName, control] : form_->controls()) {
    // The callback captures this, so the subscription is kept in changes_, a member that goes away
    // with the notifier.
    changes_.add(control->changes().listen([this](const FormControlChange&) { refresh(); }));
  }
  // No change has been heard yet, so the first state is worked out by hand. Without this, a valid
  // account opened for editing would show as invalid until its first change.
  refresh();
}

UserFormNotifier::~UserFormNotifier() = default;

std::shared_ptr<FormControl<std::string>> UserFormNotifier::name() const {
  return form_->controlAs<std::string>(kName);
}
std::shared_ptr<FormControl<std::string>> UserFormNotifier::password() const {
  return form_->controlAs<std::string>(kPassword);
}

// Converts the control's text back to the enum on every call, so the form stays the one source of
// the role. None means that no role is chosen yet.
std::optional<UserRole> UserFormNotifier::role() const {
  const auto& name = form_->controlAs<std::string>(kRole)->value();
  if (!name) return std::nullopt;
  return enumByName<UserRole>(*name);
}

std::vector<std::string> UserFormNotifier::areaIds() const {
  return form_->controlAs<TextList>(kAreaIds)->value().value_or(TextList{});
}

// Replaces the modules before the role, so whoever hears the role change finds modules that
// already fit it. The chosen areas are left alone: going from area worker to another role and back
// brings them up again, and save leaves them out for other roles.
void UserFormNotifier::chooseRole(UserRole role) {
  form_->controlAs<TextList>(kModules)->setValue(moduleNames(defaultModules(role)));
  auto control = form_->controlAs<std::string>(kRole);
  control->setValue(std::string(enumName(role)));
  control->markAsTouched();
}

// Works on a copy and sets the whole list, so the control reports one change. With areas a and b,
// selecting a again adds no duplicate, and deselecting a leaves b. The control counts as touched
// even when the list ends up the same.
void UserFormNotifier::toggleArea(const std::string& areaId, bool selected) {
  auto control = form_->controlAs<TextList>(kAreaIds);
  TextList ids = control->value().value_or(TextList{});
  const auto found = std::find(ids.begin(), ids.end(), areaId);
  if (selected && found == ids.end()) ids.push_back(areaId);
  if (!selected && found != ids.end()) ids.erase(found);
  control->setValue(std::move(ids));
  control->markAsTouched();
}

void UserFormNotifier::refresh() {
  // Starts from the current state so that the saving flag survives a field change during a save;
  // the other three fields are worked out anew.
  UserFormState next = state();
  next.valid = form_->valid();
  // With no role the comparison is false, so the areas stay hidden until area worker is chosen.
  next.showsAreas = role() == UserRole::areaWorker;
  next.noAreaChosen = areaIds().empty();
  setState(next);
}

// Gathers all the values before the first await, so a field edited while the write runs does not
// alter what is written. An existing account goes through the update, a new one through the
// create, the only one of the two that carries the password.
Task<bool> UserFormNotifier::save(std::optional<std::string> reason) {
  if (state().saving || !form_->valid()) co_return false;
  const std::optional<UserRole> chosen = role();
  if (!chosen) co_return false;
  // Lives in the coroutine's frame, so it lasts through the awaits and is released on a return and
  // on an exception alike.
  const SavingGuard saving(*this);

  // The modules are always the role's defaults; only an area worker keeps areas.
  const std::vector<TarvexModules> modules = defaultModulesOf(*chosen);
  const TextList areas = *chosen == UserRole::areaWorker ? areaIds() : TextList{};
  // The local variable hides the method of the same name, hence the explicit this.
  const std::string name = this->name()->value().value_or("");
  if (param_) {
    auto update = firstResult(container_, updateUserProvider(UpdateUserArgs{.userId = param_->id,
                                                                            .name = name,
                                                                            .role = *chosen,
                                                                            .modules = modules,
                                                                            .areaIds = areas,
                                                                            .reason = std::move(reason)}));
    co_await std::move(update);
  } else {
    auto create = firstResult(container_, createUserProvider(CreateUserArgs{.name = name,
                                                                            .password = password()->value().value_or(""),
                                                                            .role = *chosen,
                                                                            .modules = modules,
                                                                            .areaIds = areas}));
    co_await std::move(create);
  }
  // Reached only when the awaited write did not throw; after a failure the tracker still counts
  // the user's changes as unsaved.
  tracker_->reset();
  co_return true;
}

}  // namespace tarvex
