// SPDX-License-Identifier: MIT
#pragma once
// The user manual: eleven sections, each with topics that carry a description,
// numbered steps, tips, limitations, the module they belong to and the roles
// that may do what they describe. The texts are data, not code: one JSON file
// per language in the bundle's data folder (assets/manual/<language>.json),
// read the first time that language is shown:
//
//   {"sections": [{"id": "gettingStarted", "title": "…", "icon": "cohete", "summary": "…",
//                  "topics": [{"title": "…", "icon": "servidor", "description": "…",
//                              "steps": ["…"], "tips": [], "limitations": [],
//                              "module": null, "roles": ["admin"]}]}]}
//
// Icons are names of the icon table (presentation/icons/app_icons.h); modules
// and roles are the stored names of TarvexModules and UserRole.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/l10n/app_language.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"

namespace tarvex {

enum class ManualSectionId {
  gettingStarted,
  navigation,
  workingTurns,
  dashboard,
  pos,
  comandas,
  inventory,
  management,
  reports,
  settings,
  globalLimitations,
};
inline constexpr std::size_t kManualSectionCount = 11;

/// The member's name ("gettingStarted"); manualSectionIdFromName is its inverse.
std::string_view manualSectionIdName(ManualSectionId id);
std::optional<ManualSectionId> manualSectionIdFromName(std::string_view name);

struct ManualTopic {
  std::string title;
  int icon = 0;  // a code point of the icon font
  std::string description;
  std::vector<std::string> steps;
  std::vector<std::string> tips;
  std::vector<std::string> limitations;
  std::optional<TarvexModules> module;
  std::vector<UserRole> roles;  // in the order written
  bool operator==(const ManualTopic&) const = default;
};

struct ManualSection {
  ManualSectionId id = ManualSectionId::gettingStarted;
  std::string title;
  int icon = 0;
  std::string summary;
  std::vector<ManualTopic> topics;
  bool operator==(const ManualSection&) const = default;
};

using ManualSections = std::vector<ManualSection>;

struct ManualSearchResult {
  const ManualSection* section = nullptr;
  const ManualTopic* topic = nullptr;
};

/// The sections of a manual text (the JSON above). Throws std::runtime_error
/// naming what is wrong: not the eleven sections in order, an unknown icon,
/// module or role, a member of the wrong kind.
ManualSections parseUserManual(std::string_view json);

/// The manual of a language (system resolved with effective(): Spanish when
/// the platform's language is none of the nine), read from the help folder
/// the first time and kept. A missing or unreadable file throws.
std::shared_ptr<const ManualSections> userManualSections(AppLanguage language);

/// The side list shows from this width of the content area (800 included);
/// narrower areas get the drop-down.
inline constexpr int kManualWideFrom = 800;
inline constexpr bool manualIsWide(int contentWidth) { return contentWidth >= kManualWideFrom; }

/// Whether a text matches a query: the normalised query is empty or occurs in
/// the normalised text (TextNormalizer: case and Latin accents do not count).
bool manualTextMatches(std::string_view text, std::string_view query);
/// The topic's title, description, any step, tip or limitation, its module's
/// label or any role's label (in the current language) matches.
bool manualTopicMatches(const ManualTopic& topic, std::string_view query);
/// The section's title or summary, or any of its topics, matches.
bool manualSectionMatches(const ManualSection& section, std::string_view query);
/// Every topic that matches the trimmed query, or every topic of a section
/// whose title or summary matches, in the manual's order.
std::vector<ManualSearchResult> searchManual(const ManualSections& sections, std::string_view query);

}  // namespace tarvex
