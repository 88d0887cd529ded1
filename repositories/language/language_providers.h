// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "core/l10n/app_language.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale.h"
#include "core/providers/provider.h"

namespace tarvex {

/// The language chosen in the setting "locale" (AppLanguage::fromSetting of
/// its value; system without one), following the settings repository of the
/// current mode. Loading until the settings have been read once; carries the
/// repository's error when the settings cannot be read. Disposed when nobody
/// listens.
extern const StreamProvider<AppLanguage> appLanguageProvider;

/// The locale of the chosen language; none for system, while the language is
/// not known yet, or when it cannot be read (the platform's language then
/// applies). Disposed when nobody listens.
extern const Provider<std::optional<Locale>> appLocaleProvider;

/// The locale in force for a language, never none: for system the first
/// supported locale whose language is the platform's, else Spanish.
Locale resolveLocale(AppLanguage language);

/// The catalogue of resolveLocale(language).
std::unique_ptr<AppLocalizations> l10nForLanguage(AppLanguage language);

}  // namespace tarvex
