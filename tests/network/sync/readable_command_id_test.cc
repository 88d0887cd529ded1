// SPDX-License-Identifier: MIT
#include "network/sync/readable_command_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Runs whole message texts through readableCommandId and compares the optional id it gives. The id
// c1 is expected once it was read before the fault, even when the message's type comes only after
// the command. No id is expected when the fault comes first, the type is another or given twice,
// or the id is repeated, not a text, or found only deeper down.
TEST(ReadableCommandIdTest, ReadsTheCommandsIdUpToTheFirstFault) {
  struct Case {
    const char* name;
    std::string text;
    // Empty means that no id may be given, which is not the same as an empty text.
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {"a number out of range in the data",
       R"({"id":"m1","type":"command","command":{"id":"c1","type":"create","data":{"total":1e999}}})", "c1"},
      {"a key given twice in the data",
       R"({"id":"m1","type":"command","command":{"id":"c1","data":{"name":"A","name":"B"}}})", "c1"},
      {"a fault before the id", R"({"id":"m1","type":"command","command":{"x":1e999,"id":"c1"}})", std::nullopt},
      {"the type not read yet", R"({"command":{"id":"c1","data":{"q":1e999}},"type":"command"})", "c1"},
      {"another type", R"({"id":"m1","type":"ping","command":{"id":"c1","data":{"q":1e999}}})", std::nullopt},
      {"the type given twice", R"({"type":"command","type":"ping","command":{"id":"c1"}})", std::nullopt},
      {"the id given twice", R"({"type":"command","command":{"id":"c1","id":"c2"}})", std::nullopt},
      {"an id that is not a text", R"({"type":"command","command":{"id":7,"data":{"q":1e999}}})", std::nullopt},
      {"an id deeper down only", R"({"type":"command","command":{"data":{"id":"row"},"x":1e999}})", std::nullopt},
      {"the message's own id only", R"({"id":"m1","type":"command","payload":{"q":1e999}})", std::nullopt},
      {"no JSON at all", "not json", std::nullopt},
  };
  for (const Case& c : cases) {
    // A failed row does not stop the loop, so the name tells which one it was.
    EXPECT_EQ(readableCommandId(c.text), c.id) << c.name;
  }
}

}  // namespace
}  // namespace tarvex
