// SPDX-License-Identifier: MIT
#pragma once
// The statements ComandasDao's jobs share on the database worker, so that an
// operation's reads, checks and writes run as one job. Internal to the DAO.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/enums/comanda_status.h"
#include "data/session/database_session.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"

namespace tarvex::comanda_statements {

/// The ORDER BY of every kitchen-order list: priority ascending, then newest
/// first (later inserted first within one second). `alias` qualifies the
/// columns in a joined read.
std::string boardOrder(std::string_view alias = {});

/// @throw Refusal "Transición de estado no válida: <from> → <to>"
void validateStatusTransition(ComandaStatus from, ComandaStatus to);
/// "pendiente" or "bloqueado": may be cancelled or change send strategy.
bool isChangeable(ComandaStatus status) noexcept;
/// "listo", "entregado" or "cancelado": its dependants may be released.
bool isDone(ComandaStatus status) noexcept;

std::vector<Comanda> toComandas(const std::vector<sqlite::QueryRow>& rows);

std::optional<Comanda> findComanda(DatabaseSession& session, const std::string& id);
/// @throw Refusal "Comanda no encontrada: <id>" when missing.
Comanda requireComanda(DatabaseSession& session, const std::string& id);

/// Writes the given columns to the order with that id; the rows changed.
int writeComanda(DatabaseSession& session, const std::string& id, const ComandasCompanion& values);
/// Sets status and `updated_at`; the rows changed. Unchecked.
int setStatus(DatabaseSession& session, const std::string& id, ComandaStatus status);
/// Reads the order and moves it to `status` when the transition table allows it.
/// @throw Refusal as requireComanda and validateStatusTransition
void changeStatusChecked(DatabaseSession& session, const std::string& id, ComandaStatus status);
/// Sets priority and `updated_at`; the rows changed.
int setPriority(DatabaseSession& session, const std::string& id, std::int64_t priority);

/// The pre-sale's orders holding at least one item of the product, in board order.
std::vector<Comanda> holdingProduct(DatabaseSession& session, const std::string& preSaleId,
                                    const std::string& productId);
/// The pre-sale's "bloqueado" orders waiting for the product, in board order.
std::vector<Comanda> blockedDependants(DatabaseSession& session, const std::string& preSaleId,
                                       const std::string& productId);

/// The order's item a change is meant for: without a cart line, the one of
/// the product; with one, the item of that cart line or a legacy item (no cart
/// line) of the product. None when nothing matches.
/// @throw std::runtime_error when two items match.
std::optional<ComandaItem> findMatchingItem(DatabaseSession& session, const std::string& comandaId,
                                            const std::string& productId,
                                            const std::optional<std::string>& cartItemId);

}  // namespace tarvex::comanda_statements
