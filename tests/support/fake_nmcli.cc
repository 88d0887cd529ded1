// SPDX-License-Identifier: MIT
#include "support/fake_nmcli.h"

#include <glib.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace tarvex::testing {
namespace {

// Installs a Python script named nmcli in a temporary folder and puts that folder first on PATH,
// so a program looked up by name resolves to it. The script and the C++ side share nothing but
// files next to the script: answer() writes answers.json, which a run searches for its reply, and
// a run appends one JSON line to calls.jsonl, which calls() parses. The script reads standard
// input to its end before it records anything, so a caller that keeps the pipe open keeps it
// waiting.
constexpr const char* kScript = R"(#!/usr/bin/python3
import json, os, stat, sys
here = os.path.dirname(os.path.abspath(__file__))
args = sys.argv[1:]
record = {"argv": args, "stdin": sys.stdin.read()}
if "passwd-file" in args:
    at = args.index("passwd-file")
    path = args[at + 1] if at + 1 < len(args) else ""
    found = {"path": path}
    try:
        found["mode"] = stat.S_IMODE(os.stat(path).st_mode)
        found["folderMode"] = stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode)
        with open(path) as f:
            found["contents"] = f.read()
    except OSError:
        pass
    record["passwdFile"] = found
with open(os.path.join(here, "calls.jsonl"), "a") as f:
    f.write(json.dumps(record) + "\n")
command = ""
if "connection" in args:
    at = args.index("connection")
    command = " ".join(args[at:at + 2])
try:
    with open(os.path.join(here, "answers.json")) as f:
        answer = json.load(f).get(command, {})
except FileNotFoundError:
    answer = {}
sys.stdout.write(answer.get("stdout", ""))
sys.stderr.write(answer.get("stderr", ""))
sys.exit(answer.get("exit", 0))
)";

// A file that cannot be opened yields the fallback, whereas one that opens but holds malformed
// JSON makes parse throw.
nlohmann::json readJson(const std::filesystem::path& file, nlohmann::json fallback) {
  std::ifstream in(file);
  if (!in) return fallback;
  return nlohmann::json::parse(in);
}

}  // namespace

ScopedSearchPath::ScopedSearchPath(const std::string& folder, bool keepRest) {
  if (const char* path = g_getenv("PATH")) saved_ = path;
  // With folder "/tmp/x" and PATH "/usr/bin" this gives "/tmp/x:/usr/bin". Without an earlier PATH
  // no colon is added, since an empty entry would mean the current directory.
  const std::string value = keepRest && saved_ ? folder + ":" + *saved_ : folder;
  g_setenv("PATH", value.c_str(), TRUE);
}

// Each object restores what it found, so nested ones must end in reverse order of creation.
ScopedSearchPath::~ScopedSearchPath() {
  if (saved_) g_setenv("PATH", saved_->c_str(), TRUE);
  else g_unsetenv("PATH");
}

// path_ is built from folder_, so folder_ has to stay declared first; on destruction PATH is then
// restored before folder_ is destroyed.
FakeNmcli::FakeNmcli() : path_(folder_.path().string()) {
  const auto script = folder_.path() / "nmcli";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before it becomes executable.
  std::ofstream(script) << kScript;
  if (::chmod(script.c_str(), 0755) != 0) throw std::runtime_error("cannot make the fake nmcli executable");
}

void FakeNmcli::answer(const std::string& command, int exitCode, const std::string& standardOutput,
                       const std::string& standardError) {
  const auto file = folder_.path() / "answers.json";
  // Reading the stored answers back first keeps those of other commands; a second answer for the
  // same command replaces the first.
  nlohmann::json answers = readJson(file, nlohmann::json::object());
  answers[command] = {{"exit", exitCode}, {"stdout", standardOutput}, {"stderr", standardError}};
  std::ofstream(file) << answers.dump();
}

std::vector<NmcliCall> FakeNmcli::calls() const {
  std::vector<NmcliCall> calls;
  std::ifstream in(folder_.path() / "calls.jsonl");
  // Before the first run there is no calls.jsonl, so the loop ends at once and the list is empty.
  for (std::string line; std::getline(in, line);) {
    const auto record = nlohmann::json::parse(line);
    NmcliCall call{record.at("argv").get<std::vector<std::string>>(), record.at("stdin").get<std::string>(), {}};
    if (record.contains("passwdFile")) {
      const auto& found = record["passwdFile"];
      // The script leaves out the keys it failed to read, and the defaults here stand in for them.
      call.passwordFile = NmcliPasswordFile{found.at("path").get<std::string>(), found.value("mode", -1),
                                            found.value("folderMode", -1), found.value("contents", std::string())};
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace tarvex::testing
