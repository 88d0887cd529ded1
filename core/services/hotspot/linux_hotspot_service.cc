// SPDX-License-Identifier: MIT
#include "core/services/hotspot/linux_hotspot_service.h"

#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/async/cancellation.h"
#include "core/platform/private_temporary_file.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// Drives the access point by running nmcli and reading its exit code or output; the static helpers
// build the argument vectors and the methods run them. Switching on takes three runs in order:
// delete the old profile, add a new one, activate it with the pass phrase from a temporary file.
// The shared profile name ties these runs to the later state query and switch-off. A tool failure
// makes `enable` throw, while `disable` only logs it.
constexpr const char* kNmcli = "nmcli";
constexpr const char* kProfile = "hotspot";

// Rethrowing is how the object inside an exception_ptr is reached; one not derived from
// std::exception gives the fixed text.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The tool's own output, with the pass phrase masked should it ever echo it.
std::string withoutSecret(std::string text, const std::string& secret) {
  // An empty search text matches at every position, so the loop below would insert masks without
  // end.
  if (secret.empty()) return text;
  // The search resumes behind the three-character mask: "key abcd1234 bad" matches at 4, becomes
  // "key *** bad", and the next search starts at 7.
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
  return text;
}

std::string outputOf(const ProcessResult& result) { return result.standardError + " " + result.standardOutput; }

}  // namespace

LinuxHotspotService::LinuxHotspotService(std::shared_ptr<ProcessRunner> runner, EnableFailure enableFailure)
    : runner_(std::move(runner)), enableFailure_(std::move(enableFailure)) {
  // `enable` calls this function without testing it, and calling an empty std::function would
  // throw std::bad_function_call instead of a useful error.
  if (!enableFailure_) {
    enableFailure_ = [] { return std::make_exception_ptr(std::runtime_error("The access point could not be switched on")); };
  }
}

std::vector<std::string> LinuxHotspotService::stateArguments() {
  // NAME must come first, since stateFromListing looks for the profile name at the start of a
  // line.
  return {"-t", "-f", "NAME,TYPE", "connection", "show", "--active"};
}

std::vector<std::string> LinuxHotspotService::disableArguments() { return {"connection", "down", kProfile}; }

std::vector<std::string> LinuxHotspotService::deleteProfileArguments() {
  return {"connection", "delete", "id", kProfile};
}

// With autoconnect off, NetworkManager does not bring the profile up by itself. The network name
// is one argument, so spaces and quotes need no escaping.
std::vector<std::string> LinuxHotspotService::addProfileArguments(const std::string& ssid) {
  // What `nmcli device wifi hotspot` would set up, without the pass phrase:
  // an access point on any Wi-Fi device, sharing this machine's connection,
  // WPA2 (RSN with CCMP).
  return {"connection",
          "add",
          "type",
          "wifi",
          "con-name",
          kProfile,
          "autoconnect",
          "no",
          "ssid",
          ssid,
          "802-11-wireless.mode",
          "ap",
          "802-11-wireless.band",
          "bg",
          "ipv4.method",
          "shared",
          "802-11-wireless-security.key-mgmt",
          "wpa-psk",
          "802-11-wireless-security.proto",
          "rsn",
          "802-11-wireless-security.pairwise",
          "ccmp",
          "802-11-wireless-security.group",
          "ccmp"};
}

std::vector<std::string> LinuxHotspotService::activateArguments(const std::string& passwordFile) {
  return {"connection", "up", "id", kProfile, "passwd-file", passwordFile};
}

std::string LinuxHotspotService::passwordFileContents(const std::string& password) {
  // The key before the colon names the setting and property to fill: "abcd1234" gives
  // "802-11-wireless-security.psk:abcd1234".
  return "802-11-wireless-security.psk:" + password + "\n";
}

HotspotState LinuxHotspotService::stateFromListing(const std::string& listing) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // The colon in the prefix makes the name match whole: "hotspot:802-11-wireless" counts,
    // "hotspot2:802-11-wireless" does not.
    if (line.starts_with("hotspot:") && line.find("802-11-wireless") != std::string::npos) return HotspotState::on;
  }
  return HotspotState::off;
}

Task<HotspotState> LinuxHotspotService::getState() {
  std::exception_ptr failure;
  try {
    auto listing = runner_->run(kNmcli, stateArguments());
    const ProcessResult result = co_await std::move(listing);
    co_return stateFromListing(result.standardOutput);
  } catch (const OperationCancelled&) {
    // Cancellation must reach the caller and not be turned into `unknown`.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  AppLogger::debug("LinuxHotspotService.getState error: " + describe(failure));
  co_return HotspotState::unknown;
}

Task<void> LinuxHotspotService::enable(HotspotConfig config) {
  // A profile of the same name would stand beside the new one: nmcli allows
  // duplicate names. Its absence (a non-zero exit) is the usual case.
  auto removal = runner_->run(kNmcli, deleteProfileArguments());
  // Waits for the deletion to end, as it could otherwise remove the profile added next.
  co_await std::move(removal);

  auto adding = runner_->run(kNmcli, addProfileArguments(config.ssid()));
  ProcessResult result = co_await std::move(adding);
  if (result.exitCode == 0) {
    // Lives across the co_await below, so the file still exists while nmcli reads it.
    const PrivateTemporaryFile secret(passwordFileContents(config.password()));
    auto activation = runner_->run(kNmcli, activateArguments(secret.path()));
    result = co_await std::move(activation);
  }
  // Covers both steps: `result` is the failed add when activation was skipped, otherwise the
  // activation.
  if (result.exitCode != 0) {
    AppLogger::debug("LinuxHotspotService.enable failed: " + withoutSecret(outputOf(result), config.password()));
    std::rethrow_exception(enableFailure_());
  }
}

Task<void> LinuxHotspotService::disable() {
  auto down = runner_->run(kNmcli, disableArguments());
  const ProcessResult result = co_await std::move(down);
  // A non-zero exit is not an error for the caller, so switching off an inactive access point
  // completes normally.
  if (result.exitCode != 0) AppLogger::debug("LinuxHotspotService.disable note: " + outputOf(result));
}

// Completes at once without doing anything.
Task<void> LinuxHotspotService::openSystemSettings() { co_return; }

}  // namespace tarvex
