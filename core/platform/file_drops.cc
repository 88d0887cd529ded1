// SPDX-License-Identifier: MIT
#include "core/platform/file_drops.h"

#include "core/platform/plugin_channel.h"

namespace tarvex {
namespace {

// Turns the messages of the "file_drop" plug-in channel into FileDropEvents for the listeners of
// events(). The constructor's subscription passes each message to onEvent, which takes the phase
// from the event name, reads the position and, for a drop, the paths, then calls the base class's
// deliver(). Messages with an unknown name are ignored. A single process-wide slot holds the
// source that fileDrops() returns and setFileDrops() replaces.
class PluginFileDrops final : public FileDrops {
 public:
  explicit PluginFileDrops(TarvexAppHost* host) : channel_(host) {
    events_ = channel_.subscribe("file_drop", [this](const std::string& event, const PluginChannel::Json& payload) {
      onEvent(event, payload);
    });
  }

 private:
  // A missing or non-numeric coordinate becomes 0, and the event is still delivered.
  static double coordinate(const PluginChannel::Json& payload, const char* key) {
    if (!payload.is_object()) return 0;
    const auto found = payload.find(key);
    return found != payload.end() && found->is_number() ? found->get<double>() : 0;
  }

  void onEvent(const std::string& event, const PluginChannel::Json& payload) {
    FileDropEvent drop{.x = coordinate(payload, "x"), .y = coordinate(payload, "y"), .paths = {}};
    if (event == "entered") {
      drop.phase = FileDropEvent::Phase::entered;
    } else if (event == "updated") {
      drop.phase = FileDropEvent::Phase::moved;
    } else if (event == "exited") {
      drop.phase = FileDropEvent::Phase::exited;
    } else if (event == "dropped") {
      drop.phase = FileDropEvent::Phase::dropped;
      const auto paths = payload.is_object() ? payload.find("paths") : payload.end();
      // A drop without a paths array is not delivered at all, while entries that aren't strings
      // are just skipped.
      if (paths == payload.end() || !paths->is_array()) return;
      for (const auto& path : *paths)
        if (path.is_string()) drop.paths.emplace_back(path.get<std::string>());
    } else {
      return;
    }
    deliver(drop);
  }

  PluginChannel channel_;
  // Declared after channel_ so that it is destroyed first, while the channel still exists.
  PluginChannel::Subscription events_;
};

std::shared_ptr<FileDrops>& installedFileDrops() {
  static std::shared_ptr<FileDrops> drops;
  return drops;
}

}  // namespace

FileDrops::FileDrops() : events_(StreamController<FileDropEvent>::broadcast()) {}

std::shared_ptr<FileDrops> pluginFileDrops(TarvexAppHost* host) { return std::make_shared<PluginFileDrops>(host); }

std::shared_ptr<FileDrops> fileDrops() {
  if (!installedFileDrops()) installedFileDrops() = std::make_shared<FileDrops>();
  return installedFileDrops();
}

void setFileDrops(std::shared_ptr<FileDrops> drops) { installedFileDrops() = std::move(drops); }

}  // namespace tarvex
