// SPDX-License-Identifier: MIT
#pragma once
// The command gateway of a connected client: sends each command over the
// session's connection and waits up to 10 s for the commandResult with its id.
//
// A command whose wait ran out may still have been executed by the server,
// so its caller's time-out result does not decide it. The gateway keeps it,
// and sends it again, with the same id, on the next connection (the session
// holder calls resendTimedOut() once the session is signed in again, and any
// new command sends the ones still waiting first). One whose wait runs out
// after the session has already signed in again on a newer connection than
// the one it went out on is sent again at once. The server's receipts
// answer a repeated id with its first result, so whatever answer comes back
// for that id settles the command: finalResult() gives it to whoever asks.
//
// Main loop only. Held in a shared_ptr (create()).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/async/clock.h"
#include "core/async/completion.h"
#include "core/async/task.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "network/providers/command_gateway.h"
#include "network/sync/sync_message.h"

namespace tarvex {

class ClientCommandGateway : public CommandGateway, public std::enable_shared_from_this<ClientCommandGateway> {
 public:
  /// Hands a message to the session's connection; raises when it cannot
  /// (SyncClient::sendCommandMessage's StateErrors).
  using SendFunction = std::function<void(const SyncMessageV2&)>;

  static constexpr Clock::Duration kResultTimeout = std::chrono::seconds(10);
  /// How many answers of timed-out commands finalResult() still knows.
  static constexpr std::size_t kSettledMemory = 200;

  /// Subscribes to `messages` (the connection's messageStream). `clock` null: systemClock().
  static std::shared_ptr<ClientCommandGateway> create(Stream<SyncMessageV2> messages, SendFunction send,
                                                      std::shared_ptr<Clock> clock = nullptr);
  ~ClientCommandGateway() override;
  ClientCommandGateway(const ClientCommandGateway&) = delete;
  ClientCommandGateway& operator=(const ClientCommandGateway&) = delete;

  /// The server's result; a failed result "Failed to send command: …" when the
  /// connection refuses the message, "Timeout esperando respuesta del
  /// servidor" (localized) after 10 s without an answer.
  /// @throw StateError "CommandGateway disposed" when disposed before or while waiting.
  Task<CommandResult> sendCommand(Command command) override;

  /// Sends again, in the order they timed out and with their own ids, the
  /// timed-out commands not yet answered and not yet sent on this connection.
  /// Stops at the first the connection refuses (they wait for the next one).
  void resendTimedOut();

  /// The answer that settles a command sent through this gateway: at once
  /// when it is known, else when it arrives (a late or a resent answer).
  /// None when the gateway holds nothing for that id.
  /// @throw StateError "CommandGateway disposed" when disposed while waiting.
  Task<std::optional<CommandResult>> finalResult(std::string commandId);

  /// The ids of the timed-out commands still waiting for an answer, oldest first.
  std::vector<std::string> timedOutCommandIds() const;

  /// Stops listening; every wait still open fails with StateError
  /// "CommandGateway disposed"; everything held is dropped.
  void dispose();

 private:
  struct Pending {
    Command command;
    Completer<CommandResult> done;
    std::uint64_t serial = 0;
    std::uint64_t connection = 0;  // the connection it went out on
  };
  struct TimedOut {
    Command command;
    bool sentOnThisConnection = false;
  };

  ClientCommandGateway(SendFunction send, std::shared_ptr<Clock> clock);

  void handleMessage(const SyncMessageV2& message);
  void settle(const CommandResult& result);
  void timeOut(const std::string& commandId, std::uint64_t serial);
  void sendTimedOut();
  void rememberSettled(const CommandResult& result);

  SendFunction send_;
  std::shared_ptr<Clock> clock_;
  std::unordered_map<std::string, Pending> pending_;
  std::deque<TimedOut> timedOut_;
  std::unordered_map<std::string, std::vector<Completer<std::optional<CommandResult>>>> finalWaits_;
  std::unordered_map<std::string, CommandResult> settled_;
  std::deque<std::string> settledOrder_;
  std::uint64_t nextSerial_ = 0;
  std::uint64_t connection_ = 0;  // counts the helloAcks: one per connection
  bool signedIn_ = false;         // a successful sign-in answer since the last helloAck
  bool disposed_ = false;
  Subscription subscription_;
};

}  // namespace tarvex
