// SPDX-License-Identifier: MIT
#include "presentation/snackbar/snackbar_stack.h"

#include <gtest/gtest.h>

#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

// Checks the life of a snackbar on a clock that moves just when a test advances it: shown, closing
// once its duration is over, and removed after a further 160 ms. The list of items and the closing
// flag of each item are watched separately, because starting to close changes the flag and leaves
// the list alone. The fixture records each list the stack publishes.
TarvexSnackbar snackbar(const std::string& message, std::chrono::milliseconds duration) {
  return TarvexSnackbar{message, SnackbarVariant::info, [] {}, duration, {}};
}

class SnackbarStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Listening delivers the current list first, so the record begins with an empty list before
    // anything is shown.
    subscription = stack.watch().listen([this](const SnackbarItems& items) { lists.push_back(items); });
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& item : stack.items()) out.push_back(item->snackbar.message);
    return out;
  }
  bool closing(std::size_t index) const { return stack.items().at(index)->closing.value(); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  SnackbarStack stack{clock};
  std::vector<SnackbarItems> lists;
  // Declared last and so destroyed first, before the record that its callback writes to.
  Subscription subscription;
};

TEST_F(SnackbarStackTest, EachSnackbarClosesAtItsOwnTimeAndLeaves160MsLater) {
  // All three are shown at time zero and their times run side by side, so the last one shown is
  // not the last to leave.
  stack.show(snackbar("saved", 2s));
  stack.show(snackbar("printed", 6s));
  stack.show(snackbar("synced", 4s));
  EXPECT_EQ(messages(), (std::vector<std::string>{"saved", "printed", "synced"}));  // oldest first
  EXPECT_NE(stack.items()[0]->id, stack.items()[1]->id);

  clock->advance(1999ms);
  EXPECT_FALSE(closing(0));
  clock->advance(1ms);
  EXPECT_TRUE(closing(0));
  EXPECT_EQ(messages().size(), 3u);  // closing, still shown
  clock->advance(159ms);
  EXPECT_EQ(messages().size(), 3u);
  clock->advance(1ms);
  EXPECT_EQ(messages(), (std::vector<std::string>{"printed", "synced"}));

  // So far 2160 ms have passed, so this lands on 4160 ms: "synced" closes at 4000 and leaves at
  // 4160. Its exit timer starts and ends within this one step.
  clock->advance(4s - 2160ms + 160ms);
  EXPECT_EQ(messages(), std::vector<std::string>{"printed"});
  // Reaches 6160 ms, when "printed" has closed and left as well.
  clock->advance(2s);
  EXPECT_TRUE(stack.items().empty());
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(SnackbarStackTest, ZeroDurationStaysUntilClosedAndASecondCloseDoesNotRestartTheExit) {
  const std::string id = stack.show(snackbar("stays", 0ms));
  stack.show(snackbar("negative stays too", -1ms));
  clock->advance(std::chrono::hours(1));
  EXPECT_EQ(messages().size(), 2u);

  stack.beginRemove(id);
  clock->advance(100ms);
  stack.beginRemove(id);  // during the exit: ignored
  // Makes 160 ms since the first close. Had the second call restarted the exit, the item would
  // stay until 260 ms.
  clock->advance(60ms);
  EXPECT_EQ(messages(), std::vector<std::string>{"negative stays too"});

  stack.beginRemove(id);  // gone: ignored
  stack.removeById("no-such-id");
  stack.beginRemove("no-such-id");
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SnackbarStackTest, EveryChangeIsANewListAndTheLastRemovalLeavesItEmpty) {
  const std::string id = stack.show(snackbar("one", 1s));
  // Removal by id skips the closing phase, so the list is empty at once.
  stack.removeById(id);  // its timer, later due, finds nothing
  clock->advance(2s);
  ASSERT_EQ(lists.size(), 3u);  // initial empty, one, empty
  EXPECT_TRUE(lists[0].empty());
  EXPECT_EQ(lists[1].size(), 1u);
  EXPECT_TRUE(lists[2].empty());

  // Closing changes the item's own flag, not the list.
  stack.show(snackbar("two", 1s));
  const auto before = lists.size();
  std::vector<bool> flags;
  // This stream also starts with its current value, hence the false ahead of the true.
  Subscription flag = stack.items()[0]->closing.stream().listen([&](bool value) { flags.push_back(value); });
  // Stops exactly when closing begins; the removal, due 160 ms later, would publish another list.
  clock->advance(1s);
  EXPECT_EQ(lists.size(), before);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tarvex
