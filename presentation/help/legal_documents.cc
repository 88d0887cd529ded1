// SPDX-License-Identifier: MIT
#include "presentation/help/legal_documents.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "presentation/help/help_documents.h"
#include "presentation/support/support_contact.h"

namespace tarvex {
namespace {

// Loads the terms and the privacy policy of a language and prepares their bodies for display.
// legalDocuments keeps each parsed file under its data folder and file name and hands out shared,
// constant results. parseLegalDocuments checks the whole text, using the function below for both
// lists, so a fault throws instead of yielding a partial document. legalBodyWithChannels and
// legalParagraphs work on a single body: one fills in the support channels, the other splits the
// text at blank lines.
std::vector<LegalSection> legalDocument(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_array() || found->empty())
    throw std::runtime_error(std::string("Legal texts: \"") + key + "\" must be a non-empty list");
  std::vector<LegalSection> out;
  for (const nlohmann::json& item : *found) {
    const auto title = item.is_object() ? item.find("title") : item.end();
    const auto body = item.is_object() ? item.find("body") : item.end();
    if (title == item.end() || body == item.end() || !title->is_string() || !body->is_string() ||
        body->get<std::string>().empty())
      throw std::runtime_error(std::string("Legal texts: a section of \"") + key + "\" lacks its title or body");
    // The number follows from the position in the list: the first section finds out.size() at 0
    // and needs "1. ", the tenth needs "10. ". Moving, adding or removing a section means
    // renumbering the titles after it.
    const std::string number = std::to_string(out.size() + 1) + ". ";
    if (title->get<std::string>().rfind(number, 0) != 0)
      throw std::runtime_error(std::string("Legal texts: section ") + number + "of \"" + key +
                               "\" must begin with its number");
    out.push_back({title->get<std::string>(), body->get<std::string>()});
  }
  return out;
}

}  // namespace

LegalDocuments parseLegalDocuments(std::string_view text) {
  // Malformed JSON comes back as a discarded value, which is not an object, so the next check
  // rejects it too.
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) throw std::runtime_error("Legal texts: the file must be a JSON object");
  const auto none = json.find("noContactChannels");
  if (none == json.end() || !none->is_string() || none->get<std::string>().empty())
    throw std::runtime_error("Legal texts: \"noContactChannels\" must be a non-empty text");
  return LegalDocuments{legalDocument(json, "terms"), legalDocument(json, "privacy"), none->get<std::string>()};
}

std::shared_ptr<const LegalDocuments> legalDocuments(AppLanguage language) {
  static std::mutex guard;
  static std::map<std::pair<std::filesystem::path, std::string>, std::shared_ptr<const LegalDocuments>> read;
  const std::string file = HelpDocuments::fileName(language);
  const std::lock_guard lock(guard);
  auto& slot = read[{HelpDocuments::dataFolder(), file}];
  // The slot stays null when reading or parsing throws, so the next call tries again. The lock is
  // held throughout, which keeps two threads from parsing the same file at once.
  if (!slot) slot = std::make_shared<const LegalDocuments>(parseLegalDocuments(HelpDocuments::readText("legal/" + file)));
  return slot;
}

std::vector<std::string> legalParagraphs(std::string_view body) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // "a\n\nb" has its gap at 1 and continues from 3. The rest after the last gap is added before
  // the loop ends, so an empty body gives one empty paragraph.
  while (true) {
    const std::size_t gap = body.find("\n\n", start);
    out.emplace_back(body.substr(start, gap == std::string_view::npos ? std::string_view::npos : gap - start));
    if (gap == std::string_view::npos) break;
    start = gap + 2;
  }
  return out;
}

std::string legalBodyWithChannels(const std::string& body, const std::string& none) {
  static constexpr std::string_view kPlace = "{contactChannels}";
  const auto at = body.find(kPlace);
  if (at == std::string::npos) return body;
  std::string lines;
  // A single line break keeps the channels in one paragraph, since legalParagraphs splits only at
  // two in a row.
  const auto add = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
  if (!SupportContact::emailAddress().empty()) add(std::string(currentL10n()->sEmail()) + ": " + SupportContact::emailAddress());
  if (const auto telegram = SupportContact::telegramUri()) add("Telegram: " + *telegram);
  if (const auto whatsapp = SupportContact::whatsappUri()) add("WhatsApp: " + *whatsapp);
  std::string out = body;
  // The position was found in body and holds for its copy as well. Only the first placeholder is
  // replaced.
  out.replace(at, kPlace.size(), lines.empty() ? none : lines);
  return out;
}

}  // namespace tarvex
