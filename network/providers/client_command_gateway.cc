// SPDX-License-Identifier: MIT
#include "network/providers/client_command_gateway.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "network/server/commands/command_error.h"

namespace tarvex {

namespace {

// Sends commands and matches each result to its waiting caller by command id. A command unanswered
// at its deadline gives the caller an error result but moves to timedOut_, from where it is sent
// again on a later connection until its real result arrives; finalResult() waits for that one. The
// helloAck and authResponse messages keep the connection count and the sign-in state that decide
// when a resend is due. dispose() fails whoever still waits.
constexpr const char* kDisposedMessage = "CommandGateway disposed";

}  // namespace

std::shared_ptr<ClientCommandGateway> ClientCommandGateway::create(Stream<SyncMessageV2> messages, SendFunction send,
                                                                   std::shared_ptr<Clock> clock) {
  std::shared_ptr<ClientCommandGateway> gateway(
      new ClientCommandGateway(std::move(send), clock ? std::move(clock) : systemClock()));
  // The subscription is a member: no message arrives after the gateway went.
  ClientCommandGateway* raw = gateway.get();
  // A shared_ptr in this handler would make the gateway own itself through its subscription and
  // never be destroyed.
  gateway->subscription_ = messages.listen([raw](const SyncMessageV2& message) { raw->handleMessage(message); });
  return gateway;
}

ClientCommandGateway::ClientCommandGateway(SendFunction send, std::shared_ptr<Clock> clock)
    : send_(std::move(send)), clock_(std::move(clock)) {}

ClientCommandGateway::~ClientCommandGateway() { dispose(); }

Task<CommandResult> ClientCommandGateway::sendCommand(Command command) {
  // Keeps the gateway alive while this coroutine waits for the answer.
  auto self = shared_from_this();
  if (disposed_) throw StateError(kDisposedMessage);
  // What timed out before goes first: the server runs commands in the order it receives them.
  sendTimedOut();

  const std::string commandId = command.id;
  // Ids can repeat; the serial tells this registration from a later one under the same id.
  const std::uint64_t serial = ++nextSerial_;
  Completer<CommandResult> done;
  // Registered before sending, so that the answer finds its entry. A command still pending under
  // this id is replaced, and its caller gets the timeout result at its own deadline.
  pending_.insert_or_assign(commandId, Pending{command, done, serial, connection_});
  settled_.erase(commandId);  // an id sent again waits for its new answer
  // The command about to go out stands in for a timed-out one with the same id, which is then not
  // resent on this connection.
  for (TimedOut& waiting : timedOut_)
    if (waiting.command.id == commandId) waiting.sentOnThisConnection = true;

  try {
    send_(SyncMessageV2::commandMessage(std::move(command)));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // Only this call's own entry is removed. The failed command is not kept for a resend: the
    // caller gets an error result and decides.
    if (auto found = pending_.find(commandId); found != pending_.end() && found->second.serial == serial)
      pending_.erase(found);
    co_return CommandResult::error(commandId, "Failed to send command: " + commandErrorText(error));
  }

  std::weak_ptr<ClientCommandGateway> weak = self;
  Subscription deadline = clock_->schedule(
      kResultTimeout,
      [weak, commandId, serial, done] {
        // This goes first: when the caller sees the timeout, the command is already in timedOut_,
        // where finalResult() can find it.
        if (auto gateway = weak.lock()) gateway->timeOut(commandId, serial);
        done.complete(
            CommandResult::error(commandId, std::string(currentL10n()->sTimeoutEsperandoRespuestaDelServidor())));
      },
      false);
  auto answered = done.task();
  co_return co_await std::move(answered);
}

// Moves an unanswered command from pending_ to timedOut_, which holds one entry per id.
void ClientCommandGateway::timeOut(const std::string& commandId, std::uint64_t serial) {
  auto found = pending_.find(commandId);
  // A newer command under the same id holds the registration now.
  if (found == pending_.end() || found->second.serial != serial) return;
  Command command = std::move(found->second.command);
  const bool sentOnThisConnection = found->second.connection == connection_;
  pending_.erase(found);
  auto same = std::find_if(timedOut_.begin(), timedOut_.end(),
                           [&](const TimedOut& waiting) { return waiting.command.id == commandId; });
  if (same != timedOut_.end()) {
    same->command = std::move(command);
    // Counts as sent only if both were: true for the entry and false for a command from an earlier
    // connection give false, so it goes out again.
    same->sentOnThisConnection = same->sentOnThisConnection && sentOnThisConnection;
  } else {
    // Sent on this connection: it goes again on the next one.
    timedOut_.push_back(TimedOut{std::move(command), sentOnThisConnection});
  }
  // It went out on a connection that has gone since, and the session has
  // signed in again already: nothing else would send it on this one.
  if (!sentOnThisConnection && signedIn_) sendTimedOut();
}

// The authResponse handler only records the sign-in, so after a reconnection the held commands go
// out through this call or the next sendCommand().
void ClientCommandGateway::resendTimedOut() {
  if (!disposed_) sendTimedOut();
}

void ClientCommandGateway::sendTimedOut() {
  for (TimedOut& waiting : timedOut_) {
    if (waiting.sentOnThisConnection) continue;
    try {
      send_(SyncMessageV2::commandMessage(waiting.command));
    } catch (const std::exception&) {
      return;  // the connection is gone again; the next one takes them all
    }
    // Set only after a successful send: with three entries and a failure at the second, the first
    // stays marked and the other two remain due.
    waiting.sentOnThisConnection = true;
  }
}

void ClientCommandGateway::handleMessage(const SyncMessageV2& message) {
  if (disposed_) return;
  if (message.type == SyncMessageV2Type::helloAck) {
    // A new connection: whatever was resent on the old one may have been lost with it.
    ++connection_;
    // A sign-in belongs to its connection: until the new authResponse reports success, timeOut()
    // resends nothing.
    signedIn_ = false;
    for (TimedOut& waiting : timedOut_) waiting.sentOnThisConnection = false;
    return;
  }
  if (message.type == SyncMessageV2Type::authResponse) {
    // Only a boolean true counts; a missing payload, a missing "success" or the string "true"
    // means not signed in.
    signedIn_ = message.payload && message.payload->is_object() &&
                message.payload->value("success", Json()) == Json(true);
    return;
  }
  if (message.type != SyncMessageV2Type::commandResult || !message.commandResult) return;
  settle(*message.commandResult);
}

// Hands a result to the caller in pending_, to the timed-out entry and to the finalResult()
// waiters, as far as each exists for the id; a result nobody waits for changes nothing.
void ClientCommandGateway::settle(const CommandResult& result) {
  const std::string& commandId = result.commandId;
  if (auto found = pending_.find(commandId); found != pending_.end()) {
    Completer<CommandResult> done = found->second.done;
    // Erased before completing, because the resumed caller may send the same id again and must not
    // lose its new entry.
    pending_.erase(found);
    done.complete(result);
  }
  auto waiting = std::find_if(timedOut_.begin(), timedOut_.end(),
                              [&](const TimedOut& entry) { return entry.command.id == commandId; });
  if (waiting != timedOut_.end()) {
    timedOut_.erase(waiting);
    // Only results of timed-out commands are remembered; one that came in time has reached its
    // caller already.
    rememberSettled(result);
  }
  if (auto waits = finalWaits_.find(commandId); waits != finalWaits_.end()) {
    std::vector<Completer<std::optional<CommandResult>>> completers = std::move(waits->second);
    finalWaits_.erase(waits);
    for (const auto& completer : completers) completer.complete(std::optional<CommandResult>(result));
  }
}

// Keeps at most kSettledMemory results and drops the oldest first. A new result for an id still
// remembered replaces the old one but keeps its place in the order.
void ClientCommandGateway::rememberSettled(const CommandResult& result) {
  if (!settled_.contains(result.commandId)) settledOrder_.push_back(result.commandId);
  settled_.insert_or_assign(result.commandId, result);
  while (settledOrder_.size() > kSettledMemory) {
    settled_.erase(settledOrder_.front());
    settledOrder_.pop_front();
  }
}

// Answers from the remembered results if it can, otherwise waits while the command is pending or
// timed out. An id it does not hold gives nullopt, such as one answered in time that never timed
// out, or one already dropped from memory.
Task<std::optional<CommandResult>> ClientCommandGateway::finalResult(std::string commandId) {
  auto self = shared_from_this();
  if (auto known = settled_.find(commandId); known != settled_.end()) co_return known->second;
  const bool held = pending_.contains(commandId) ||
                    std::any_of(timedOut_.begin(), timedOut_.end(),
                                [&](const TimedOut& entry) { return entry.command.id == commandId; });
  if (disposed_ || !held) {
    if (disposed_) throw StateError(kDisposedMessage);
    co_return std::nullopt;
  }
  Completer<std::optional<CommandResult>> settledNow;
  // Several callers may wait for one id; settle() completes them all with the same result.
  finalWaits_[commandId].push_back(settledNow);
  auto answered = settledNow.task();
  co_return co_await std::move(answered);
}

// Gives the ids in resend order; one that timed out twice appears once, at its first place.
std::vector<std::string> ClientCommandGateway::timedOutCommandIds() const {
  std::vector<std::string> ids;
  ids.reserve(timedOut_.size());
  for (const TimedOut& entry : timedOut_) ids.push_back(entry.command.id);
  return ids;
}

void ClientCommandGateway::dispose() {
  if (disposed_) return;
  // Set before anything is failed, so that a caller resumed below finds the gateway closed.
  disposed_ = true;
  subscription_.cancel();
  const auto error = std::make_exception_ptr(StateError(kDisposedMessage));
  // Moved into locals first: resumed callers may call back into the gateway, which must not
  // disturb these loops.
  auto pending = std::move(pending_);
  auto waits = std::move(finalWaits_);
  pending_.clear();
  finalWaits_.clear();
  for (auto& [id, entry] : pending) entry.done.fail(error);
  for (auto& [id, completers] : waits)
    for (const auto& completer : completers) completer.fail(error);
  // Commands held for a resend are dropped, and their results will not be known here.
  timedOut_.clear();
  settled_.clear();
  settledOrder_.clear();
}

}  // namespace tarvex
