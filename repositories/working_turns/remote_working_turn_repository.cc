// SPDX-License-Identifier: MIT
#include "repositories/working_turns/remote_working_turn_repository.h"

#include <utility>

#include "core/utils/text_normalizer.h"

namespace tarvex {
namespace {

std::optional<WorkingTurn> firstOrNone(const std::vector<WorkingTurn>& turns) {
  if (turns.empty()) return std::nullopt;
  return turns.front();
}

Task<std::optional<WorkingTurn>> firstOf(Task<std::vector<WorkingTurn>> query) {
  const std::vector<WorkingTurn> turns = co_await std::move(query);
  co_return firstOrNone(turns);
}

// A row is the turn's own JSON with its opener's "userName". The search
// matches that name as the local listing's LIKE does, ignoring case.
std::vector<WorkingTurnWithUser> turnsWithOpeners(const QueryRows& rows, const std::string& search) {
  const std::string wanted = TextNormalizer::lowerCase(search);
  std::vector<WorkingTurnWithUser> turns;
  turns.reserve(rows.size());
  for (const Json& row : rows) {
    WorkingTurnWithUser entry{WorkingTurn::fromJson(row), {}};
    entry.user.id = entry.workingTurn.openedByUserId;
    entry.user.name = row.at("userName").get<std::string>();
    if (!wanted.empty() && TextNormalizer::lowerCase(entry.user.name).find(wanted) == std::string::npos) continue;
    turns.push_back(std::move(entry));
  }
  return turns;
}

}  // namespace

Task<CommandResult> RemoteWorkingTurnRepository::create(WorkingTurn turn) {
  Json data{{"userId", std::move(turn.openedByUserId)}, {"initialCash", turn.initialCash}};
  if (turn.notes) data["notes"] = std::move(*turn.notes);
  return send(Command::custom("openTurn", entityType(), std::move(data)));
}

Task<void> RemoteWorkingTurnRepository::closeTurn(std::string turnId, std::string closedByUserId,
                                                  std::optional<std::string> notes, double declaredCash) {
  // No "taxAmount": the turn keeps the tax its sales accumulated, as a close on this device does.
  Json data{{"declaredCash", declaredCash}};
  if (notes) data["notes"] = std::move(*notes);
  data["closedByUserId"] = std::move(closedByUserId);
  auto sending = send(Command::custom("closeTurn", entityType(), std::move(data), std::move(turnId)));
  const CommandResult result = co_await std::move(sending);
  // The server's refusal (not the opener, a closed turn) is raised again as that refusal.
  throwIfFailed(result);
}

// The server adds each sale to its turn at checkout; a client never sends a
// turn's sales, so no terminal's figure can overwrite the server's.
Task<void> RemoteWorkingTurnRepository::updateWorkingTurnSales(std::string, double) { co_return; }

Task<std::optional<WorkingTurn>> RemoteWorkingTurnRepository::getOpenTurn() {
  return firstOf(queryRows("getOpenTurn:workingTurn"));
}

Stream<std::optional<WorkingTurn>> RemoteWorkingTurnRepository::watchOpenTurn() {
  return map(watchRows("watchOpenTurn:workingTurn"), firstOrNone);
}

Stream<std::vector<WorkingTurnWithUser>> RemoteWorkingTurnRepository::watchWorkingTurns(
    std::optional<DateTime> endDate, std::optional<bool> isOpen, std::optional<std::string> searchQuery,
    std::optional<DateTime> startDate) {
  Json params{{"searchQuery", searchQuery ? Json(*searchQuery) : Json(nullptr)}};
  if (isOpen) params["isOpen"] = *isOpen;
  if (startDate) params["startDate"] = startDate->toIso8601();
  if (endDate) params["endDate"] = endDate->toIso8601();
  return map(queries()->watchQuery("watchWorkingTurns:workingTurn", std::move(params)),
             [search = searchQuery.value_or(std::string())](const QueryRows& rows) {
               return turnsWithOpeners(rows, search);
             });
}

}  // namespace tarvex
