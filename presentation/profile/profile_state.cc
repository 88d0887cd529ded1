// SPDX-License-Identifier: MIT
#include "presentation/profile/profile_state.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "presentation/auth/auth.h"
#include "presentation/profile/avatar_files.h"
#include "repositories/audit_log/audit_log_repository.h"
#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/users/users_repository_provider.h"

namespace tarvex {

// Decides the profile's layout from its width, streams a user's audit entries and carries out a
// change of picture. Widths step at 600 and 1024: 599 is compact, 600 has wide margins in one
// column, 1024 has two columns. The picture change touches the file, the stored row, the audit log
// and the signed-in user in that order, and each step relies on the ones before it.
ProfileLayout profileLayoutFor(int width) {
  if (width < 600) return ProfileLayout{.compact = true, .outerMargin = 8, .sectionGap = 12, .twoColumns = false};
  return ProfileLayout{.compact = false, .outerMargin = 16, .sectionGap = 16, .twoColumns = width >= 1024};
}

// One stream exists per user id, and it is disposed of once nobody listens.
const Family<StreamProvider<std::vector<AuditLog>>, std::string> ownAuditEntriesProvider(
    [](Ref& ref, const std::string& userId) {
      return ref.watch(auditLogRepositoryProvider)->watchAllLogs(AuditLogSearch{.userId = userId});
    },
    {.autoDispose = true, .name = "ownAuditEntriesProvider"});

Task<bool> pickAndSaveAvatar(ProviderContainer& container, std::shared_ptr<FileChooser> chooser, std::string userId) {
  const auto l10nHolder = currentL10n();
  const AppLocalizations& l10n = *l10nHolder;
  auto choosing = chooser->openFile(OpenFileRequest{
      .title = std::string(l10n.sSeleccioneLasImagenes()),
      .filters = {FileTypeFilter{.name = std::string(l10n.sSeleccioneLasImagenes()), .patterns = {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.bmp",
                                                                "*.PNG", "*.JPG", "*.JPEG"}}}});
  const std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  // Cancelling leaves before the folder, the row or the log is touched.
  if (!chosen || chosen->empty()) co_return false;

  const std::optional<std::filesystem::path> folder = avatarsFolder(container.read(userFoldersProvider));
  if (!folder) throw std::runtime_error("The application-support folder does not resolve");
  // Built before anything is written, so an unusable id throws while the old state is intact.
  const std::string fileName = avatarFileNameFor(userId, *chosen);

  std::shared_ptr<UsersRepository> users = container.read(usersRepositoryProvider);
  auto reading = users->getById(userId);
  const std::optional<User> before = co_await std::move(reading);
  // Read before the installation because the failure path below needs to know which name the row
  // held.
  const std::optional<std::string> previous = before ? before->avatarPath : std::nullopt;

  // The file goes in before the row is updated, so the row does not name a picture that has yet to
  // be copied.
  installAvatarFile(*folder, *chosen, fileName);
  try {
    auto storing = users->updateAvatarPath(userId, fileName);
    co_await std::move(storing);
  } catch (...) {
    // The stored picture stays the previous one: a new name is not kept.
    if (previous != fileName) {
      std::error_code ignored;
      std::filesystem::remove(*folder / fileName, ignored);
    }
    throw;
  }
  // Must follow the successful update: until then the row may still name one of the files removed
  // here.
  removeOtherAvatarFiles(*folder, userId, fileName);

  auto audit = container.read(auditServiceProvider)
                   ->log(AuditAction::update, "user_avatar", std::string("Avatar actualizado"), userId);
  co_await std::move(audit);

  // Read after the last await, so the comparison uses whoever is signed in now. Changing another
  // user's picture leaves the held user alone.
  if (std::optional<UserViewModel> signedIn = container.read(authProvider); signedIn && signedIn->id == userId) {
    signedIn->avatarPath = fileName;
    container.read(signInProvider.notifier())->updateUser(std::move(*signedIn));
  }
  co_return true;
}

}  // namespace tarvex
