// SPDX-License-Identifier: MIT
#pragma once
// A catalogue's client-mode repository: the five operations as the plain
// commands and queries of BaseRemoteRepository on the area's entity type. A
// subclass names the type and adds what only its area does.

#include <string>
#include <utility>
#include <vector>

#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

template <class Interface, class Row = typename Interface::Row>
class RemoteCatalogueRepository : public Interface, protected BaseRemoteRepository<Row> {
  using Base = BaseRemoteRepository<Row>;

 public:
  Task<CommandResult> create(Row row) override { return Base::create(std::move(row)); }
  Task<CommandResult> update(Row row) override { return Base::update(std::move(row)); }
  Task<CommandResult> deleteById(std::string id) override { return Base::remove(std::move(id)); }
  Task<std::vector<Row>> getAll() override { return Base::getAll(); }
  Stream<std::vector<Row>> watchAll() override { return Base::watchAll(); }

 protected:
  RemoteCatalogueRepository(RemoteRepositoryParts parts, std::string entityType)
      : Base(std::move(parts), std::move(entityType)) {}
};

}  // namespace tarvex
