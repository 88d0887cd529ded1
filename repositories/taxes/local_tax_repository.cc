// SPDX-License-Identifier: MIT
#include "repositories/taxes/local_tax_repository.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "repositories/taxes/taxes_in_force.h"

namespace tarvex {
namespace {

// The longest wait before looking again, so that a jump of the wall clock (a
// suspend, a correction) delays a change of the taxes in force by this much
// at most.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::minutes(10);

// The written fields: the update time `now`.
TaxesCompanion writtenFields(const Tax& tax, DateTime now) {
  TaxesCompanion values = fieldsBesideCreation<TaxesCompanion>(tax);
  values.updatedAt = std::optional<DateTime>(now);
  return values;
}

// One listener's pipeline: the latest list of all taxes, filtered by the clock
// at each change of the table and at each wake-up.
class ActiveTaxesPipeline : public std::enable_shared_from_this<ActiveTaxesPipeline> {
 public:
  ActiveTaxesPipeline(ValidityClock clock, StreamListener<std::vector<Tax>> out)
      : clock_(std::move(clock)), out_(std::move(out)) {}

  void tableChanged(std::vector<Tax> all) {
    all_ = std::move(all);
    evaluate(/*always=*/true);
  }
  void failed(std::exception_ptr error) { out_.onError(std::move(error)); }
  void done() {
    wake_.cancel();
    out_.onDone();
  }
  void stop() { wake_.cancel(); }

 private:
  void evaluate(bool always) {
    const DateTime now = clock_.now();
    std::vector<Tax> inForce = taxesInForce(all_, now);
    const bool changed = !emitted_ || *emitted_ != inForce;
    emitted_ = inForce;
    if (always || changed) out_.onData(inForce);
    scheduleWake(now);
  }

  void scheduleWake(DateTime now) {
    const std::optional<DateTime> next = nextValidityChange(all_, now);
    if (!next) {
      wake_.cancel();
      return;
    }
    const auto untilNext =
        std::chrono::milliseconds((next->microsecondsSinceEpoch() - now.microsecondsSinceEpoch() + 999) / 1000);
    const auto wait = std::clamp(untilNext, std::chrono::milliseconds(1), kLongestWait);
    std::weak_ptr<ActiveTaxesPipeline> self = weak_from_this();
    wake_ = clock_.wakeAfter(wait, [self] {
      if (auto pipeline = self.lock()) pipeline->evaluate(/*always=*/false);
    });
  }

  ValidityClock clock_;
  StreamListener<std::vector<Tax>> out_;
  std::vector<Tax> all_;
  std::optional<std::vector<Tax>> emitted_;
  Subscription wake_;
};

}  // namespace

Task<CommandResult> LocalTaxRepository::create(Tax tax) {
  return localSuccessWithId(writes_.create(writtenFields(tax, dao_->attachedDatabase().stamps().now())));
}

Task<CommandResult> LocalTaxRepository::update(Tax tax) {
  // The given tax is handed over, not the row read back.
  return localSuccessAfter(writes_.update(writtenFields(tax, dao_->attachedDatabase().stamps().now()), "updateTax", [tax](const Tax&) {
    return StoredChanges{stored_rows::of(tax, true)};
  }));
}

Task<CommandResult> LocalTaxRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

Stream<std::vector<Tax>> LocalTaxRepository::watchActiveTaxes() {
  Stream<std::vector<Tax>> allTaxes = dao_->watchAllTaxes();
  return Stream<std::vector<Tax>>::fromSubscribe(
      [allTaxes, clock = clock_](StreamListener<std::vector<Tax>> out) {
        auto pipeline = std::make_shared<ActiveTaxesPipeline>(clock, std::move(out));
        auto table = std::make_shared<Subscription>(
            allTaxes.listen([pipeline](const std::vector<Tax>& all) { pipeline->tableChanged(all); },
                            [pipeline](std::exception_ptr error) { pipeline->failed(std::move(error)); },
                            [pipeline] { pipeline->done(); }));
        return Subscription([table, pipeline] {
          table->cancel();
          pipeline->stop();
        });
      },
      allTaxes.isBroadcast());
}

}  // namespace tarvex
