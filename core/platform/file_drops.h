// SPDX-License-Identifier: MIT
#pragma once
// Files dragged onto the window and dropped on it, as the engine's file-drop
// plug-in reports them. Positions are in the coordinates of the engine's view,
// which fills the window. Main thread only.
#include <filesystem>
#include <memory>
#include <vector>

#include "core/streams/stream.h"

struct TarvexAppHost;

namespace tarvex {

struct FileDropEvent {
  enum class Phase { entered, moved, exited, dropped };
  Phase phase = Phase::entered;
  double x = 0;
  double y = 0;
  std::vector<std::filesystem::path> paths;  // only for dropped
  bool operator==(const FileDropEvent&) const = default;
};

class FileDrops {
 public:
  FileDrops();
  virtual ~FileDrops() = default;
  FileDrops(const FileDrops&) = delete;
  FileDrops& operator=(const FileDrops&) = delete;

  /// Broadcast: every drag over the window, from its entry to its exit or drop.
  Stream<FileDropEvent> events() const { return events_.stream(); }

 protected:
  void deliver(const FileDropEvent& event) { events_.add(event); }

 private:
  StreamController<FileDropEvent> events_;
};

/// The drops the engine's "file_drop" plug-in reports through `host`.
std::shared_ptr<FileDrops> pluginFileDrops(TarvexAppHost* host);

/// The process's drops: the ones the image installs at its start, or a
/// source that never reports one.
std::shared_ptr<FileDrops> fileDrops();
void setFileDrops(std::shared_ptr<FileDrops> drops);

}  // namespace tarvex
