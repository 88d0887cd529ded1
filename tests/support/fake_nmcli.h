// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace tarvex::testing {

/// Puts a folder first on PATH for the object's life (restores PATH after).
class ScopedSearchPath {
 public:
  /// `folder` first, then the PATH in force (when `keepRest`).
  explicit ScopedSearchPath(const std::string& folder, bool keepRest = true);
  ~ScopedSearchPath();
  ScopedSearchPath(const ScopedSearchPath&) = delete;
  ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

 private:
  std::optional<std::string> saved_;
};

/// The file a call named after "passwd-file", as the program found it.
struct NmcliPasswordFile {
  std::string path;
  int mode = -1;        // permission bits, -1 when it could not be read
  int folderMode = -1;  // of the folder holding it
  std::string contents;
};

/// One run of the fake program.
struct NmcliCall {
  std::vector<std::string> argv;  // without the program's name
  std::string standardInput;
  std::optional<NmcliPasswordFile> passwordFile;
};

/// A stand-in `nmcli` (a /usr/bin/python3 script) first on PATH. It records
/// each run's arguments, standard input and the file given after
/// "passwd-file", and answers with the canned output of its command (the
/// word "connection" and the one after it, "connection up" say): exit 0 and
/// no output unless told otherwise.
class FakeNmcli {
 public:
  FakeNmcli();

  void answer(const std::string& command, int exitCode, const std::string& standardOutput = {},
              const std::string& standardError = {});
  std::vector<NmcliCall> calls() const;

 private:
  TemporaryFolder folder_;
  ScopedSearchPath path_;
};

}  // namespace tarvex::testing
