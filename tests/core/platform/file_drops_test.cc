// SPDX-License-Identifier: MIT
#include "core/platform/file_drops.h"

#include <gtest/gtest.h>

#include "support/fake_plugin_host.h"

namespace tarvex {
namespace {

using Phase = FileDropEvent::Phase;

// Feeds raw plug-in events with JSON payloads through a fake host and compares the FileDropEvent
// values a listener receives. Seven events go in and four come out: another plug-in's event, a
// drop without paths and an unknown event name yield nothing.
TEST(FileDrops, ThePluginsEventsArriveAsDropsWhileSomeoneListens) {
  testing::FakePluginHost engine;
  std::vector<FileDropEvent> seen;
  {
    // Declared before the listener, so the listener is destroyed first and the source after it,
    // which must end the host subscription.
    std::shared_ptr<FileDrops> drops = pluginFileDrops(engine.host());
    auto listening = drops->events().listen([&](const FileDropEvent& event) { seen.push_back(event); });
    engine.send("file_drop", "entered", R"({"x": 10, "y": 20.5})");
    engine.send("file_drop", "updated", R"({"x": 11, "y": 21})");
    engine.send("printing", "updated", R"({"x": 1, "y": 1})");  // another plug-in's
    engine.send("file_drop", "exited", "{}");
    // The number 7 among the paths is skipped, and the two texts around it are kept in order.
    engine.send("file_drop", "dropped", R"({"paths": ["/tmp/a.png", 7, "/tmp/b c.jpg"], "x": 12, "y": 22})");
    engine.send("file_drop", "dropped", R"({"x": 1, "y": 2})");  // no paths: nothing
    engine.send("file_drop", "resized", "{}");
  }
  EXPECT_EQ(engine.listenerCount(), 0u) << "the source unsubscribes when it goes";
  const std::vector<FileDropEvent> expected{
      {.phase = Phase::entered, .x = 10, .y = 20.5, .paths = {}},
      {.phase = Phase::moved, .x = 11, .y = 21, .paths = {}},
      {.phase = Phase::exited, .x = 0, .y = 0, .paths = {}},
      {.phase = Phase::dropped, .x = 12, .y = 22, .paths = {"/tmp/a.png", "/tmp/b c.jpg"}},
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tarvex
