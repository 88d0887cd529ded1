// SPDX-License-Identifier: MIT
#include "presentation/help/help_documents.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvex::HelpDocuments {
namespace {

// Reads whole documents from one folder shared by the process. The folder should be set before the
// first read: while it is empty, a relative name is looked up from the working directory.
std::filesystem::path& folderSlot() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void setDataFolder(const std::filesystem::path& folder) { folderSlot() = folder; }

const std::filesystem::path& dataFolder() { return folderSlot(); }

std::string fileName(AppLanguage language) { return std::string(language.effective().name()) + ".json"; }

std::string readText(std::string_view relative) {
  const std::filesystem::path file = folderSlot() / std::filesystem::path(std::string(relative));
  // Binary mode keeps the bytes as stored, without line-ending translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the built-in document " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarvex::HelpDocuments
