// SPDX-License-Identifier: MIT
// Work a widget defers to the next idle: coalesced, and never run for a
// widget that has gone or by a holder that has been destroyed.
#include "features/common/kit/idle_once.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>

#include "features/common/errors/widget_liveness.h"
#include "support/main_loop_pump.h"

namespace tarvex {
namespace {

using testing::drainPending;

TEST(IdleOnceTest, RunsOnceOnTheNextIdleHoweverOftenItIsQueued) {
  Gtk::Box box;
  int runs = 0;
  IdleOnce work(box, [&] { ++runs; });
  work.queue();
  work.queue();
  EXPECT_TRUE(work.queued());
  EXPECT_EQ(runs, 0) << "not inside the call that asked for it";
  drainPending();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(work.queued());

  work.queue();
  drainPending();
  EXPECT_EQ(runs, 2) << "queued again after it ran, it runs again";
}

TEST(IdleOnceTest, WorkThatQueuesItselfRunsOnTheFollowingIdle) {
  Gtk::Box box;
  int runs = 0;
  std::unique_ptr<IdleOnce> work;
  work = std::make_unique<IdleOnce>(box, [&] {
    if (++runs == 1) work->queue();
  });
  work->queue();
  drainPending();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(work->queued());
}

TEST(IdleOnceTest, NeverRunsForAnEndedWidgetOrAfterItsHolderWent) {
  Gtk::Box ended;
  Gtk::Box box;
  int runs = 0;
  IdleOnce forEnded(ended, [&] { ++runs; });
  forEnded.queue();
  WidgetLiveness(ended).end();  // what the widget's destructor does first
  {
    IdleOnce gone(box, [&] { ++runs; });
    gone.queue();
  }
  drainPending();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace tarvex
