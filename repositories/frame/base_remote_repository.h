// SPDX-License-Identifier: MIT
#pragma once
// What a client-mode repository of one entity type does over the sync
// server: reads through live queries ("watchAll:<type>", "getById:<type>")
// and writes by create, update and delete commands. A subclass names the
// entity type and converts rows to and from the server's JSON; it derives
// from its area's interface as well and forwards the common operations here:
//
//   class RemoteTaxRepository : public TaxRepository, private BaseRemoteRepository<Tax> {
//    public:
//     explicit RemoteTaxRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "tax") {}
//     Task<std::vector<Tax>> getAll() override { return BaseRemoteRepository::getAll(); }
//     ...
//   };
//
// Writes return the gateway's CommandResult as it comes and raise nothing
// themselves.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "core/streams/combinators.h"
#include "core/streams/stream.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "network/client/remote_image_index.h"
#include "network/client/remote_query_manager.h"
#include "network/providers/command_gateway.h"
#include "network/sync/command.h"
#include "network/sync/command_result.h"
#include "repositories/frame/remote_query_rows.h"

namespace tarvex {

/// The three objects every remote repository is built with.
struct RemoteRepositoryParts {
  std::shared_ptr<RemoteQueryManager> queries;
  std::shared_ptr<CommandGateway> gateway;
  std::shared_ptr<RemoteImageIndex> images;
};

/// How a remote repository reads and writes its rows; by default the row
/// type's own JSON reader and writer.
template <class Row>
struct RemoteRowCodec {
  std::function<Row(const Json&)> fromJson = [](const Json& row) { return Row::fromJson(row); };
  std::function<Json(const Row&)> toJson = [](const Row& object) { return object.toJson(); };
  /// Products and ingredients: every row read records its image count first.
  bool registersImageHints = false;
};

template <class Row>
class BaseRemoteRepository {
 public:
  virtual ~BaseRemoteRepository() = default;

  /// The entity name of queries and commands ("product", "return", ...).
  const std::string& entityType() const { return shape_->entityType; }
  /// @throw on a row it cannot read.
  Row fromJson(const Json& row) const { return shape_->read(row); }
  Json toJson(const Row& object) const { return shape_->codec.toJson(object); }

  Task<CommandResult> create(Row object) {
    return send(Command::create(toJson(object), entityType()));
  }

  /// The entity id is the JSON's "id" ("" without one); a reason goes into
  /// the data's "auditReason", where the server takes a protected write's
  /// justification (an entity's own "reason" field stays as it is).
  Task<CommandResult> update(Row object, std::optional<std::string> reason = std::nullopt) {
    Json data = toJson(object);
    const std::string id = data.contains("id") && data["id"].is_string() ? data["id"].template get<std::string>() : "";
    if (reason) data[std::string(kAuditReasonKey)] = *reason;
    return send(Command::update(std::move(data), id, entityType()));
  }

  /// Without a reason the command carries no data; with one, {"auditReason": reason}.
  Task<CommandResult> remove(std::string id, std::optional<std::string> reason = std::nullopt) {
    std::optional<Json> data;
    if (reason) data = Json{{std::string(kAuditReasonKey), *reason}};
    return send(Command::delete_(std::move(id), entityType(), std::move(data)));
  }

  /// The first result of "watchAll:<type>", in the server's order.
  /// @throw the query's errors (not connected, time-out "queryOnce timeout for …"), a row it cannot read.
  Task<std::vector<Row>> getAll() { return queryRows("watchAll:" + entityType()); }

  /// None when the server knows no such row; further rows are ignored.
  Task<std::optional<Row>> getById(std::string id) { return queryFirstRow(queries(), shape_, std::move(id)); }

  /// A live query registered now; its last listener's cancel withdraws it.
  /// A row it cannot read arrives as an error in place of that result.
  /// @throw StateError when the query cannot be sent.
  Stream<std::vector<Row>> watchAll() { return watchRows("watchAll:" + entityType()); }

  /// Records the row's image count ("imageCount" an integer, "id" a text; a
  /// negative count is kept as 0); anything else records nothing.
  void registerImageHint(const Json& row) const { shape_->registerImageHint(row); }

 protected:
  BaseRemoteRepository(RemoteRepositoryParts parts, std::string entityType, RemoteRowCodec<Row> codec = {})
      : parts_(std::move(parts)),
        shape_(std::make_shared<const Shape>(Shape{std::move(entityType), std::move(codec), parts_.images})) {}

  const RemoteRepositoryParts& parts() const { return parts_; }
  const std::shared_ptr<RemoteQueryManager>& queries() const { return parts_.queries; }
  const std::shared_ptr<CommandGateway>& gateway() const { return parts_.gateway; }
  const std::shared_ptr<RemoteImageIndex>& images() const { return parts_.images; }

  /// Any command of this area; the gateway stays alive until its result.
  Task<CommandResult> send(Command command) { return sendHoldingGateway(gateway(), std::move(command)); }

  /// Any live query of this area, its rows read as this repository's rows.
  /// The stream may outlive the repository.
  Stream<std::vector<Row>> watchRows(std::string queryName, std::optional<Json> params = std::nullopt) {
    return map(parts_.queries->watchQuery(std::move(queryName), std::move(params)),
               [shape = shape_](const QueryRows& rows) { return shape->readAll(rows); });
  }

  /// The first result of any query of this area, read as rows.
  Task<std::vector<Row>> queryRows(std::string queryName, std::optional<Json> params = std::nullopt) {
    return queryRowsOf(queries(), shape_, std::move(queryName), std::move(params));
  }

 private:
  struct Shape {
    std::string entityType;
    RemoteRowCodec<Row> codec;
    std::shared_ptr<RemoteImageIndex> images;

    Row read(const Json& row) const {
      if (codec.registersImageHints) registerImageHint(row);
      return codec.fromJson(row);
    }
    std::vector<Row> readAll(const QueryRows& rows) const {
      return rowsReadWith(rows, [this](const Json& row) { return read(row); });
    }
    void registerImageHint(const Json& row) const {
      if (!images || !row.is_object()) return;
      const auto count = row.find("imageCount");
      const auto id = row.find("id");
      if (count == row.end() || !count->is_number_integer() || id == row.end() || !id->is_string()) return;
      const std::optional<EntityType> type = entityTypeFromNameOrNull(entityType);
      if (!type) return;
      images->registerCount(*type, id->template get<std::string>(), count->template get<long long>());
    }
  };

  // Coroutines hold what they use: the repository may go while a query is out.
  static Task<std::vector<Row>> queryRowsOf(std::shared_ptr<RemoteQueryManager> manager,
                                            std::shared_ptr<const Shape> shape, std::string queryName,
                                            std::optional<Json> params) {
    auto pending = manager->queryOnce(std::move(queryName), std::move(params));
    const QueryRows rows = co_await std::move(pending);
    co_return shape->readAll(rows);
  }

  static Task<std::optional<Row>> queryFirstRow(std::shared_ptr<RemoteQueryManager> manager,
                                                std::shared_ptr<const Shape> shape, std::string id) {
    auto pending = manager->queryOnce("getById:" + shape->entityType, Json{{"id", std::move(id)}});
    const QueryRows rows = co_await std::move(pending);
    if (rows.empty()) co_return std::nullopt;
    co_return shape->read(rows.front());
  }

  RemoteRepositoryParts parts_;
  std::shared_ptr<const Shape> shape_;
};

}  // namespace tarvex
