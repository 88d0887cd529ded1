// SPDX-License-Identifier: MIT
#pragma once
// The steps of CatalogDao, for the catalog DAOs' sources, each of which
// instantiates the template for its own table.

#include <utility>

#include "data/daos/catalog_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/database/query_watcher.h"
#include "data/tables/table_info.h"

namespace tarvex {

// Looks the table up in the database on each call by its type, so the DAO holds no table reference
// of its own.
template <class Table>
Table& CatalogDao<Table>::table() const {
  return db().template table<Table>();
}

template <class Table>
Stream<std::vector<typename Table::Row>> CatalogDao<Table>::watchAllRows() const {
  // The query below keeps this reference and runs again after this call has returned, so the
  // TableInfo has to outlive the stream. The order is captured as a copied string_view rather than
  // through this; the characters it points to must live as long too.
  const TableInfo& info = table().info();
  return watchQuery<std::vector<Row>>(db(), {std::string(info.sqlName)},
                                      [&info, order = listOrder_](DatabaseSession& session) {
                                        return allRowsOn<Row>(session, info, order);
                                      });
}

template <class Table>
Task<std::vector<typename Table::Row>> CatalogDao<Table>::getAllRows() const {
  const TableInfo& info = table().info();
  // The table set is empty because a read changes nothing that watchers would need to hear of.
  auto read = db().run({}, [&info, order = listOrder_](DatabaseSession& session) {
    return allRowsOn<Row>(session, info, order);
  });
  co_return co_await std::move(read);
}

template <class Table>
Task<std::optional<typename Table::Row>> CatalogDao<Table>::getRowById(std::string id) const {
  auto read = selectById(table(), std::move(id));
  co_return co_await std::move(read);
}

template <class Table>
Task<std::string> CatalogDao<Table>::createRow(Companion values) const {
  // The database's stamps go along because a value set without an id needs a new one.
  auto insert = insertWithId(db().stamps(), table(), std::move(values));
  co_return co_await std::move(insert);
}

template <class Table>
Task<bool> CatalogDao<Table>::updateRow(Companion values, const char* operation) const {
  auto update = updateById(table(), std::move(values), operation);
  co_return co_await std::move(update);
}

template <class Table>
Task<void> CatalogDao<Table>::upsertRow(Companion values, const char* operation) const {
  auto upsert = upsertById(db(), table(), std::move(values), operation);
  co_await std::move(upsert);
}

template <class Table>
Task<int> CatalogDao<Table>::deleteRowById(std::string id) const {
  // The id is bound as a parameter, never spliced into the SQL; an unknown id gives 0 rather than
  // an error.
  auto remove = table().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
