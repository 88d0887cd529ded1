// SPDX-License-Identifier: MIT
// The widget tests' user folders: a temporary data and configuration folder,
// set before main so that GLib, which reads them once, never sees the real
// ones. Screens that open the database or the preferences write there.
#include <glib.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct TemporaryUserFolders {
  TemporaryUserFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-ui-home-XXXXXX").string();
    if (g_mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "config");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  }
  ~TemporaryUserFolders() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
};

const TemporaryUserFolders folders;

}  // namespace
