// SPDX-License-Identifier: MIT
#include "presentation/settings/general_settings_actions.h"

#include <memory>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "core/settings/setting_keys.h"
#include "core/utils/trim.h"
#include "data/utils/base64.h"
#include "presentation/images/picture_files.h"
#include "presentation/images/picture_list.h"
#include "repositories/settings/app_setting_repository.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {

// Carries the general tab's edits to the settings repository, which is read from the container at
// each call, so a write goes to the one provided at that moment. The business name and the logo
// are checked first and then go through save; removing the logo calls the repository directly.
// Refusals and a cancelled dialog come back as enum values, while failures are thrown through the
// awaited tasks.
Task<void> GeneralSettingsActions::save(std::string key, std::string value) {
  std::shared_ptr<AppSettingRepository> settings = container_.read(appSettingRepositoryProvider);
  auto write = settings->set(std::move(key), std::move(value));
  co_await std::move(write);
}

Task<BusinessNameSave> GeneralSettingsActions::saveBusinessName(std::string typed) {
  // Trimming serves only this test: " Kiosk " is stored with its spaces, while "   " is refused.
  if (trimWhiteSpace(typed).empty()) co_return BusinessNameSave::blankRefused;
  auto write = save(std::string(SettingKeys::businessName), std::move(typed));
  co_await std::move(write);
  co_return BusinessNameSave::saved;
}

Task<LogoPick> GeneralSettingsActions::pickLogo() {
  std::shared_ptr<FileChooser> chooser = container_.read(fileChooserProvider);
  OpenFileRequest request{
      .title = std::string(currentL10n()->sSeleccionarLogoDelNegocio()),
      .filters = {FileTypeFilter{.name = std::string(currentL10n()->sLogoDelNegocio()),
                                 .patterns = pictureFilePatterns()}}};
  auto choosing = chooser->openFile(std::move(request));
  std::optional<std::filesystem::path> chosen = co_await std::move(choosing);
  if (!chosen || chosen->empty()) co_return LogoPick::cancelled;
  auto loading = loadLogoFile(*chosen);
  std::optional<Bytes> png = co_await std::move(loading);
  // No picture data and too much of it give the same answer. A PNG of exactly 512000 bytes still
  // passes, and base64 then makes it 682668 characters, so the stored text is longer than the
  // limit.
  if (!png || png->size() > kLogoStoredBytesLimit) co_return LogoPick::tooLarge;
  auto write = save(std::string(SettingKeys::businessLogo), base64Encode(*png));
  co_await std::move(write);
  co_return LogoPick::stored;
}

Task<void> GeneralSettingsActions::removeLogo() {
  std::shared_ptr<AppSettingRepository> settings = container_.read(appSettingRepositoryProvider);
  auto removing = settings->remove(std::string(SettingKeys::businessLogo));
  co_await std::move(removing);
}

}  // namespace tarvex
