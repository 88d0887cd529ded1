// SPDX-License-Identifier: MIT
#include "presentation/support/support_contact.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Reads the support channels from a JSON file and hands them out as an address and links. One
// process-wide state holds the folder and the settings; settings without a value mean that nothing
// has been read yet. The accessors go through settings(), which fills them at the first use and
// keeps them, even when empty. setDataFolder() drops them, so the next use reads again.
constexpr const char* kFileName = "support_contact.json";

struct State {
  std::optional<std::filesystem::path> folder;
  std::optional<SupportContactSettings> settings;
};

State& state() {
  static State current;
  return current;
}

const SupportContactSettings& settings() {
  State& current = state();
  if (!current.settings) {
    // With no folder named yet, the empty settings are kept as well, until setDataFolder() or
    // useSettings() replaces them.
    current.settings = current.folder ? SupportContact::readFile(*current.folder / kFileName) : SupportContactSettings{};
  }
  return *current.settings;
}

std::string textMember(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

std::optional<std::string> present(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

void SupportContact::setDataFolder(const std::filesystem::path& folder) {
  state().folder = folder;
  state().settings.reset();
}

void SupportContact::useSettings(SupportContactSettings next) { state().settings = std::move(next); }

std::string SupportContact::emailAddress() { return settings().email; }

std::optional<std::string> SupportContact::emailUri() {
  if (settings().email.empty()) return std::nullopt;
  return "mailto:" + settings().email;
}

std::optional<std::string> SupportContact::telegramUri() { return present(settings().telegram); }
std::optional<std::string> SupportContact::whatsappUri() { return present(settings().whatsapp); }

SupportContactSettings SupportContact::readFile(const std::filesystem::path& file) {
  try {
    std::ifstream in(file);
    if (!in) return {};
    // With exceptions off, malformed text parses to a discarded value. That is not an object, so
    // it takes the warning path below, while a file that cannot be opened gives empty values
    // silently.
    const auto json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) {
      AppLogger::warning("Support contact settings are not a JSON object: " + file.string());
      return {};
    }
    return SupportContactSettings{textMember(json, "email"), textMember(json, "telegram"), textMember(json, "whatsapp")};
  } catch (...) {
    return {};
  }
}

}  // namespace tarvex
