// SPDX-License-Identifier: MIT
#include "presentation/help/user_manual.h"

#include <array>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/utils/text_normalizer.h"
#include "data/enums/enum_support.h"
#include "presentation/help/help_documents.h"
#include "presentation/icons/app_icons.h"

namespace tarvex {
namespace {

// Reads the user manual from its JSON text, keeps it in memory and searches it. userManualSections
// finds the file of a language and caches the result of parseUserManual, which checks the text
// from the sections down to each topic's icon, module and roles. The first fault ends the parse
// with an exception, so a partly read manual never reaches a caller. searchManual filters the
// parsed sections and returns pointers into them. The names below must keep the order of
// ManualSectionId, because a section's place in the file, its id and its index here are the same
// number.
constexpr std::array<std::string_view, kManualSectionCount> kManualSectionNames{
    "gettingStarted", "navigation", "workingTurns", "dashboard", "pos",       "comandas",
    "inventory",      "management", "reports",      "settings",  "globalLimitations"};

using ManualJson = nlohmann::json;

// Being [[noreturn]], it lets manualIcon end without a value and lets the checks below use an
// iterator right after testing it. The place grows with the depth of the parse: a bad icon in a
// topic is reported with the section's id, then the topic's title, then the unknown name.
[[noreturn]] void manualFault(const std::string& where, const std::string& what) {
  throw std::runtime_error("User manual, " + where + ": " + what);
}

// An empty string counts as missing, but one made of spaces passes.
std::string manualText(const ManualJson& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
    manualFault(where, std::string("\"") + key + "\" must be a non-empty text");
  return found->get<std::string>();
}

// The key must be present, yet the list may be empty: a topic without tips writes [] rather than
// leaving the member out. A single empty item rejects the whole list.
std::vector<std::string> manualTexts(const ManualJson& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) manualFault(where, std::string("\"") + key + "\" must be a list");
  std::vector<std::string> out;
  for (const ManualJson& item : *found) {
    if (!item.is_string() || item.get<std::string>().empty())
      manualFault(where, std::string("\"") + key + "\" holds an item that is not a non-empty text");
    out.push_back(item.get<std::string>());
  }
  return out;
}

int manualIcon(const ManualJson& object, const std::string& where) {
  const std::string name = manualText(object, "icon", where);
  // byName has no fallback icon, so a misspelt name stops the parse here instead of showing a
  // wrong picture.
  if (const auto code = AppIcons::byName(name)) return *code;
  manualFault(where, "unknown icon \"" + name + "\"");
}

ManualTopic manualTopic(const ManualJson& json, const std::string& where) {
  if (!json.is_object()) manualFault(where, "a topic must be an object");
  ManualTopic topic;
  // The title is read first because the later messages use it to name the topic; until then only
  // the section can be named.
  topic.title = manualText(json, "title", where);
  const std::string at = where + ", \"" + topic.title + "\"";
  topic.icon = manualIcon(json, at);
  topic.description = manualText(json, "description", at);
  topic.steps = manualTexts(json, "steps", at);
  topic.tips = manualTexts(json, "tips", at);
  topic.limitations = manualTexts(json, "limitations", at);
  const auto module = json.find("module");
  // A missing member and a null are kept apart: null states that the topic belongs to no module,
  // while leaving the key out is treated as a mistake.
  if (module == json.end()) manualFault(at, "\"module\" is missing (null for none)");
  if (!module->is_null()) {
    // A value that is not a string becomes nullopt without a lookup, so 5 and a misspelt name end
    // in the same message. dump() can print either kind.
    const auto member = module->is_string() ? enumByName<TarvexModules>(module->get<std::string>()) : std::nullopt;
    if (!member) manualFault(at, "unknown module " + module->dump());
    topic.module = member;
  }
  const auto roles = json.find("roles");
  if (roles == json.end() || !roles->is_array()) manualFault(at, "\"roles\" must be a list");
  // Roles are kept as written, repeats included, and an empty list is accepted.
  for (const ManualJson& role : *roles) {
    const auto member = role.is_string() ? enumByName<UserRole>(role.get<std::string>()) : std::nullopt;
    if (!member) manualFault(at, "unknown role " + role.dump());
    topic.roles.push_back(*member);
  }
  return topic;
}

}  // namespace

// at() throws std::out_of_range for a value cast from outside the eleven members, where [] would
// read past the array.
std::string_view manualSectionIdName(ManualSectionId id) { return kManualSectionNames.at(static_cast<std::size_t>(id)); }

std::optional<ManualSectionId> manualSectionIdFromName(std::string_view name) {
  for (std::size_t i = 0; i < kManualSectionNames.size(); ++i)
    if (kManualSectionNames[i] == name) return static_cast<ManualSectionId>(i);
  return std::nullopt;
}

ManualSections parseUserManual(std::string_view text) {
  // Without exceptions, malformed JSON gives a discarded value that fails the is_object test, so
  // it is reported through manualFault like the other faults.
  const ManualJson json = ManualJson::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("sections") || !json["sections"].is_array())
    manualFault("the file", "must be an object with a \"sections\" list");
  const ManualJson& sections = json["sections"];
  // The exact count is checked before the loop, which keeps the index into kManualSectionNames
  // within range.
  if (sections.size() != kManualSectionCount)
    manualFault("the file", "has " + std::to_string(sections.size()) + " sections, not 11");
  ManualSections out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const ManualJson& item = sections[i];
    const std::string expected(kManualSectionNames[i]);
    // The id has to match the name at the same index, so swapped or repeated sections are
    // rejected. An id that is not a string simply compares unequal. The message counts from one:
    // index 0 is "section 1".
    if (!item.is_object() || !item.contains("id") || item["id"] != expected)
      manualFault("section " + std::to_string(i + 1), "must have the id \"" + expected + "\"");
    ManualSection section;
    section.id = static_cast<ManualSectionId>(i);
    section.title = manualText(item, "title", expected);
    section.icon = manualIcon(item, expected);
    section.summary = manualText(item, "summary", expected);
    if (!item.contains("topics") || !item["topics"].is_array() || item["topics"].empty())
      manualFault(expected, "\"topics\" must be a non-empty list");
    for (const ManualJson& topic : item["topics"]) section.topics.push_back(manualTopic(topic, expected));
    out.push_back(std::move(section));
  }
  return out;
}

std::shared_ptr<const ManualSections> userManualSections(AppLanguage language) {
  static std::mutex guard;
  static std::map<std::pair<std::filesystem::path, std::string>, std::shared_ptr<const ManualSections>> read;
  const std::string file = HelpDocuments::fileName(language);
  const std::lock_guard lock(guard);
  auto& slot = read[{HelpDocuments::dataFolder(), file}];
  // A failed read or parse leaves the slot null and the next call tries again. Because the lock
  // covers the parse, other threads wait for the result, even those asking for another language.
  if (!slot) slot = std::make_shared<const ManualSections>(parseUserManual(HelpDocuments::readText("manual/" + file)));
  return slot;
}

bool manualTextMatches(std::string_view text, std::string_view query) {
  return TextNormalizer::fuzzyContains(text, query);
}

bool manualTopicMatches(const ManualTopic& topic, std::string_view query) {
  const auto anyOf = [query](const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
      if (manualTextMatches(text, query)) return true;
    return false;
  };
  if (manualTextMatches(topic.title, query) || manualTextMatches(topic.description, query)) return true;
  if (anyOf(topic.steps) || anyOf(topic.tips) || anyOf(topic.limitations)) return true;
  if (topic.module && manualTextMatches(label(*topic.module), query)) return true;
  for (UserRole role : topic.roles)
    if (manualTextMatches(label(role), query)) return true;
  return false;
}

bool manualSectionMatches(const ManualSection& section, std::string_view query) {
  if (manualTextMatches(section.title, query) || manualTextMatches(section.summary, query)) return true;
  for (const ManualTopic& topic : section.topics)
    if (manualTopicMatches(topic, query)) return true;
  return false;
}

std::vector<ManualSearchResult> searchManual(const ManualSections& sections, std::string_view query) {
  // Trimming "  pos " finds first at 2 and the last character at 4, so substr(2, 3) gives "pos". A
  // query of blanks only becomes "", which matches every text and so returns every topic.
  const auto first = query.find_first_not_of(" \t\n\r\f\v");
  // Never a view without data: the normalizer hands it to GLib as C text.
  const std::string_view trimmed =
      first == std::string_view::npos ? std::string_view("")
                                      : query.substr(first, query.find_last_not_of(" \t\n\r\f\v") - first + 1);
  std::vector<ManualSearchResult> found;
  for (const ManualSection& section : sections) {
    if (!manualSectionMatches(section, trimmed)) continue;
    // The section test above also passes when just one topic matches, so the section's own texts
    // are tested again: a hit there brings in all its topics, otherwise each topic has to match by
    // itself.
    const bool wholeSection = manualTextMatches(section.title, trimmed) || manualTextMatches(section.summary, trimmed);
    // The results point into the sections passed in. The caller must keep that vector alive and
    // unchanged while using them, which rules out passing a temporary and keeping the results.
    for (const ManualTopic& topic : section.topics)
      if (wholeSection || manualTopicMatches(topic, trimmed)) found.push_back({&section, &topic});
  }
  return found;
}

}  // namespace tarvex
