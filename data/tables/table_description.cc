// SPDX-License-Identifier: MIT
#include "data/tables/table_description.h"

namespace tarvex {

std::string Column::qualifiedName() const {
  return "\"" + tableName + "\".\"" + std::string(info->sqlName) + "\"";
}

TableDescription::TableDescription(AppDatabase* database, const TableInfo& info, std::string alias)
    : database_(database), info_(&info), alias_(std::move(alias)) {
  columns_.reserve(info.columns.size());
  for (const ColumnInfo& column : info.columns) columns_.push_back(Column{&column, std::string(aliasedName())});
}

std::vector<const Column*> TableDescription::columns() const {
  std::vector<const Column*> list;
  list.reserve(columns_.size());
  for (const Column& column : columns_) list.push_back(&column);
  return list;
}

std::vector<const Column*> TableDescription::primaryKey() const {
  std::vector<const Column*> key;
  for (std::size_t index : info_->primaryKey) key.push_back(&columns_[index]);
  return key;
}

std::string TableDescription::createStatement() const {
  return "CREATE TABLE IF NOT EXISTS \"" + std::string(aliasedName()) + "\" (" + std::string(info_->createBody) +
         ");";
}

}  // namespace tarvex
