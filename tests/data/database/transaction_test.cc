// SPDX-License-Identifier: MIT
// Jobs and their transactions over a real database file: what a cancelled
// caller, a throwing watcher, another task's await and a closed database do
// to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/async/completion.h"
#include "core/async/main_context.h"
#include "core/async/spawn.h"
#include "data/database/app_database.h"
#include "data/daos/products_dao.h"
#include "data/database/database_fixture.h"
#include "data/sqlite/transaction.h"
#include "data/tables/payment_methods.h"
#include "support/main_loop_runner.h"
#include "support/uncaught_errors.h"

namespace tarvex {
namespace {

using testing::drainPending;
using testing::runUntil;
using testing::runUntilComplete;

// Holds a job on the worker until the main thread lets it go.
struct Gate {
  // Both flags cross threads without a lock: the worker sets `reached` and the main thread sets
  // `open`, so both are atomic.
  std::atomic<bool> reached{false};
  std::atomic<bool> open{false};
  // `reached` goes up before the empty post, so a main loop woken by that post already finds it
  // set. The worker then spins until `open`; a test that never opens the gate leaves the worker
  // stuck and every job queued behind it waiting.
  void waitOnWorker() {
    reached = true;
    postToMain([] {});  // wakes a main loop waiting for `reached`
    while (!open) std::this_thread::yield();
  }
};

// The label doubles as the id, so inserting the same label twice breaks the uniqueness of the id.
// The rollback test uses that as its failure.
void insertLabel(DatabaseSession& session, const std::string& label) {
  session.execute("INSERT INTO payment_methods (id, label) VALUES (?, ?)", std::vector<sqlite::SqlValue>{label, label});
}

class TransactionTest : public ::testing::Test {
 protected:
  // The label is taken by value and copied into the job, because the job runs later on the worker,
  // when the caller's string may be gone.
  Task<void> write(std::string label) {
    return db->run({"payment_methods"}, [label](DatabaseSession& s) { insertLabel(s, label); });
  }

  // Rowid order is insertion order here, so the tests can compare the whole list, sequence
  // included. They count on the fixture's file starting without payment methods.
  std::vector<std::string> labels(AppDatabase& database) {
    auto rows = runUntilComplete(database.customSelect("SELECT label FROM payment_methods ORDER BY rowid"));
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(std::get<std::string>(row.at(0)));
    return out;
  }

  // What a new process would find in the file.
  std::vector<std::string> labelsAfterReopening() {
    // The close is awaited before the new database is opened: the assignment destroys the old
    // object only after `open` has returned, so without it both would hold the file at once.
    runUntilComplete(db->close());
    db = fixture.open();
    return labels(*db);
  }

  // SQLite switches autocommit off between BEGIN and the end of the transaction. The question
  // travels as a plain job, so it is answered only after the jobs queued before it.
  bool insideTransaction() {
    return runUntilComplete(db->run({}, [](DatabaseSession& s) { return !s.connection().autocommit(); }));
  }

  // Must be declared before `db`: the initializer of `db` calls it, and the reverse order of
  // destruction lets the database go first.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(TransactionTest, AJobInATransactionIsAllOrNothingAndAStepInsideItJoinsAsASavepoint) {
  EXPECT_THROW(runUntilComplete(db->runInTransaction({"payment_methods"},
                                                     [](DatabaseSession& s) {
                                                       // This insert succeeds on its own; the failure of
                                                       // the next one has to take it back too, which the
                                                       // empty list afterwards shows.
                                                       insertLabel(s, "A");
                                                       insertLabel(s, "A");  // the same id again
                                                     })),
               sqlite::Exception);
  EXPECT_TRUE(labels(*db).empty());

  runUntilComplete(db->runInTransaction({"payment_methods"}, [](DatabaseSession& s) {
    insertLabel(s, "B");
    try {
      // The exception leaves the block without a release, so the savepoint's destructor undoes C
      // alone. The transaction around it stays open and takes D, hence B and D at the end.
      sqlite::Savepoint step(s.connection(), "step");
      insertLabel(s, "C");
      throw std::runtime_error("the step fails");
    } catch (const std::runtime_error&) {
    }
    insertLabel(s, "D");
  }));
  EXPECT_EQ(labels(*db), (std::vector<std::string>{"B", "D"}));
}

// A window closed while its save is on the worker: before the job starts, in
// the middle of it, or once it has finished but before the result is back.
enum class StopPoint { whileQueued, betweenTwoWrites, afterTheJob };

class StopDuringAJob : public TransactionTest, public ::testing::WithParamInterface<StopPoint> {};

// Whatever the moment of the stop, the outcome must be the same: the caller sees
// OperationCancelled, yet both rows of the job are committed. Stopping ends the waiting, not the
// work.
TEST_P(StopDuringAJob, CommitsTheJobLeavesNoOpenTransactionAndALaterWriteIsDurable) {
  const StopPoint point = GetParam();
  Gate blocker;  // keeps the worker busy so that the save waits in the queue
  Gate middle;
  std::atomic<bool> finished{false};
  // Queued before the save, so it takes the worker first. It refers to `blocker` on the test's
  // stack, which has to outlive the job.
  auto blocking = db->run({}, [&](DatabaseSession&) { blocker.waitOnWorker(); });
  spawn(std::move(blocking));
  // For the other two points the gate is opened in advance, and the blocker passes straight
  // through.
  if (point != StopPoint::whileQueued) blocker.open = true;

  bool cancelled = false;
  auto job = [&](DatabaseSession& s) {
    insertLabel(s, "first");
    if (point == StopPoint::betweenTwoWrites) middle.waitOnWorker();
    insertLabel(s, "second");
    // The last act of the job body; the commit follows it, still on the worker.
    finished = true;
  };
  // The closure needs a name that lives to the end of the test: a coroutine lambda keeps its
  // captures in the closure object, not in the coroutine's frame, so a temporary would leave them
  // dangling after the first suspension.
  auto save = [this, &job, &cancelled]() -> Task<void> {
    try {
      auto saving = db->runInTransaction({"payment_methods"}, job);
      co_await std::move(saving);
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  auto scope = std::make_unique<AsyncScope>();
  scope->spawn(save());

  switch (point) {
    case StopPoint::whileQueued:
      // Once the blocker is known to hold the worker, the save can only be waiting in the queue,
      // and the stop reaches it before its job has begun.
      runUntil([&] { return blocker.reached.load(); }, testing::kDefaultTimeout, "the blocker runs");
      scope->requestStop();
      blocker.open = true;
      break;
    case StopPoint::betweenTwoWrites:
      // Here the first row is written and the second is not, so a job cut short would show as a
      // lone "first".
      runUntil([&] { return middle.reached.load(); }, testing::kDefaultTimeout, "the first write");
      scope->requestStop();
      middle.open = true;
      break;
    // Spins instead of calling runUntil, because a turn of the main loop could deliver the result
    // and the save would end uncancelled. This needs `spawn` to have queued the job at once,
    // without the main loop.
    case StopPoint::afterTheJob:
      while (!finished) std::this_thread::yield();  // the result is posted, not yet delivered
      scope->requestStop();
      break;
  }
  runUntil([&] { return cancelled; }, testing::kDefaultTimeout, "the save ends cancelled");
  scope.reset();

  // Also a barrier: the question is queued behind the save's job, so that job is over before the
  // locals it refers to go away.
  EXPECT_FALSE(insideTransaction());
  runUntilComplete(write("later"));
  // Reading through a new connection rules out rows that were visible only inside a transaction
  // left open.
  EXPECT_EQ(labelsAfterReopening(), (std::vector<std::string>{"first", "second", "later"}));
}

INSTANTIATE_TEST_SUITE_P(Points, StopDuringAJob,
                         ::testing::Values(StopPoint::whileQueued, StopPoint::betweenTwoWrites,
                                           StopPoint::afterTheJob));

TEST_F(TransactionTest, ACommittedJobIsAnnouncedOnceThoughItsCallerWasCancelled) {
  int heard = 0;
  auto registration = db->tableUpdates().listen({"payment_methods"}, [&](const TableSet&) { ++heard; });
  Gate middle;
  auto scope = std::make_unique<AsyncScope>();
  scope->spawn(db->runInTransaction({"payment_methods"}, [&](DatabaseSession& s) {
    insertLabel(s, "A");
    middle.waitOnWorker();
  }));
  runUntil([&] { return middle.reached.load(); }, testing::kDefaultTimeout, "the job runs");
  // Destroys the scope while the job stands between its insert and its commit; only then is the
  // gate opened. The announcement therefore cannot come from the caller, which is already gone.
  scope.reset();
  middle.open = true;
  runUntil([&] { return heard > 0; }, testing::kDefaultTimeout, "the announcement");
  runUntilComplete(db->customSelect("SELECT 1"));  // everything the job posted has been delivered
  EXPECT_EQ(heard, 1);
}

TEST_F(TransactionTest, AThrowingWatcherLeavesTheJobCommittedAndOtherWatchersInformed) {
  // Collects what the throwing watcher lets out, so the error can be compared below instead of
  // ending the test.
  testing::UncaughtErrorLog uncaught;
  auto throwing = db->tableUpdates().listen({"payment_methods"}, [](const TableSet&) {
    throw std::runtime_error("watcher broke");
  });
  int heard = 0;
  auto counting = db->tableUpdates().listen({"payment_methods"}, [&](const TableSet&) { ++heard; });

  EXPECT_NO_THROW(runUntilComplete(db->runInTransaction(
      {"payment_methods"}, [](DatabaseSession& s) { insertLabel(s, "A"); })));
  // Lets whatever is still posted to the main loop run before the counts are read.
  drainPending();

  EXPECT_EQ(labels(*db), (std::vector<std::string>{"A"}));  // a retry would store a second one
  EXPECT_EQ(uncaught.messages, (std::vector<std::string>{"watcher broke"}));
  EXPECT_EQ(heard, 1);
}

TEST_F(TransactionTest, AWriteMadeWhileAnotherTaskAwaitsTheNetworkIsNotRolledBackWithIt) {
  Completer<void> reply;  // stands for a network answer
  bool failed = false;
  auto failingJob = [](DatabaseSession& s) {
    insertLabel(s, "after the answer");
    throw std::runtime_error("the command fails");
  };
  // No transaction is open while the command waits for the reply: the first write is a job of its
  // own and the failing one starts after the answer. A transaction held across that wait would
  // take "unrelated" down with it.
  auto command = [&]() -> Task<void> {
    co_await write("before the answer");
    co_await reply.task();
    try {
      auto failing = db->runInTransaction({"payment_methods"}, failingJob);
      co_await std::move(failing);
    } catch (const std::runtime_error&) {
      failed = true;
    }
  };
  spawn(command());
  runUntil([&] { return labels(*db).size() == 1; }, testing::kDefaultTimeout, "the first write");
  runUntilComplete(write("unrelated"));
  reply.complete();
  runUntil([&] { return failed; }, testing::kDefaultTimeout, "the command's end");
  EXPECT_EQ(labelsAfterReopening(), (std::vector<std::string>{"before the answer", "unrelated"}));
}

TEST_F(TransactionTest, NotedWritesAreAnnouncedWithTheDeclaredOnesAndNotAfterARollback) {
  std::vector<TableSet> heard;
  auto registration = db->tableUpdates().listen({"payment_methods", "sales"},
                                                [&](const TableSet& t) { heard.push_back(t); });
  EXPECT_THROW(runUntilComplete(db->runInTransaction({"payment_methods"},
                                                     [](DatabaseSession& s) {
                                                       // Adds a table to those declared in the call. The
                                                       // exception rolls the job back, and both the noted
                                                       // and the declared table must then stay unannounced.
                                                       s.noteWrites({"sales"});
                                                       throw std::runtime_error("rolled back");
                                                     })),
               std::runtime_error);
  // Writes no row at all and is still announced: the declared and noted names decide, and they
  // arrive joined in a single set.
  runUntilComplete(db->runInTransaction({"payment_methods"}, [](DatabaseSession& s) { s.noteWrites({"sales"}); }));
  EXPECT_EQ(heard, (std::vector<TableSet>{{"payment_methods", "sales"}}));
}

TEST_F(TransactionTest, ClosingRunsWhatIsQueuedAndAnotherDatabaseOpensTheSameFile) {
  for (const char* label : {"A", "B", "C"}) spawn(write(label));  // nobody waits for them
  // Closing is already in force when the call returns, before anyone awaits it: the next write is
  // refused, while the three queued before it still run.
  auto closing = db->close();
  EXPECT_THROW(runUntilComplete(write("too late")), WorkerStopped);
  runUntilComplete(std::move(closing));
  runUntilComplete(db->close());  // a second close finds it closed
  db.reset();
  db = fixture.open();
  EXPECT_EQ(labels(*db), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TransactionTest, DestroyingTheDatabaseWithResultsStillOnTheirWayTouchesNothingFreed) {
  int cancelled = 0;
  auto writeAndCount = [&](std::string label) -> Task<void> {
    try {
      // The cancellation has to surface at this await. Going on to `write` would use `db` after
      // the test has reset it.
      co_await db->productsDao().getAllProducts();
      co_await write(std::move(label));
    } catch (const OperationCancelled&) {
      ++cancelled;
    }
  };
  for (const char* label : {"A", "B"}) spawn(writeAndCount(label));
  db.reset();  // waits for the worker; the results are still queued on the main loop
  drainPending();
  EXPECT_EQ(cancelled, 2);
  db = fixture.open();
  EXPECT_TRUE(labels(*db).empty());  // each task's first job ran; the writes never started
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(TransactionTest, RowListenersHearTheCommittedRowsAndNothingOfARollback) {
  std::vector<std::vector<std::int64_t>> heard;
  // Listens by row rather than by table name, so each entry in `heard` is the list of rowids from
  // one announcement.
  auto registration = db->tableUpdates().listenToRows(
      {"payment_methods"}, [&](const TableSet&, const RowWrites& rows) { heard.push_back(rows.rowsOf("payment_methods")); });
  EXPECT_THROW(runUntilComplete(db->runInTransaction({"payment_methods"},
                                                     [](DatabaseSession& s) {
                                                       insertLabel(s, "gone");
                                                       throw std::runtime_error("rolled back");
                                                     })),
               std::runtime_error);
  runUntilComplete(db->runInTransaction({"payment_methods"}, [](DatabaseSession& s) {
    insertLabel(s, "A");
    insertLabel(s, "B");
  }));
  // Rows written without declaring the table still reach a row listener.
  runUntilComplete(db->customStatement("UPDATE payment_methods SET label = label || '!' WHERE id = 'A'"));
  drainPending();
  // Ordering by id puts A first and B second, whatever rowids the two rows were given.
  const auto rowids = runUntilComplete(db->customSelect("SELECT rowid FROM payment_methods ORDER BY id"));
  ASSERT_EQ(rowids.size(), 2u);
  const std::int64_t a = std::get<std::int64_t>(rowids[0].at(0));
  const std::int64_t b = std::get<std::int64_t>(rowids[1].at(0));
  // Two entries: one for the job with both inserts, its rowids ascending, and one for the update,
  // which touched only A. The rolled-back row appears in neither.
  EXPECT_EQ(heard, (std::vector<std::vector<std::int64_t>>{{std::min(a, b), std::max(a, b)}, {a}}));
}

TEST(RowWrites, ABulkWriteCountsAsTheWholeTableAndMergesKeepIt) {
  RowWrites some;
  some.add("products", 7);
  some.add("products", 3);
  some.add("products", 7);
  // Added as 7, 3, 7 and read back as 3, 7: rowids come out sorted and without duplicates.
  EXPECT_EQ(some.rowsOf("products"), (std::vector<std::int64_t>{3, 7}));
  EXPECT_FALSE(some.touches("ingredients"));
  RowWrites bulk;
  // The `<=` makes this one rowid more than kMaxRowsPerTable, which is what tips the table from a
  // list of rows to the whole table.
  for (std::int64_t rowid = 0; rowid <= static_cast<std::int64_t>(RowWrites::kMaxRowsPerTable); ++rowid)
    bulk.add("products", rowid);
  EXPECT_TRUE(bulk.wholeTable("products"));
  // An empty list can thus mean every row, so a reader has to ask `wholeTable` before taking it
  // for no rows.
  EXPECT_TRUE(bulk.rowsOf("products").empty());
  // The merge joins a short list, 3 and 7, with a whole table. The wider statement wins, and other
  // tables are not affected.
  some.merge(bulk);
  EXPECT_TRUE(some.wholeTable("products"));
  EXPECT_FALSE(some.wholeTable("ingredients"));
  EXPECT_TRUE(RowWrites::everything().wholeTable("ingredients"));
}

}  // namespace
}  // namespace tarvex
