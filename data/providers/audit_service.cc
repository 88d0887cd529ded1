// SPDX-License-Identifier: MIT
#include "data/providers/audit_service.h"

#include "core/async/cancellation.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "data/daos/audit_logs_dao.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"

namespace tarvex {

// Writes an audit entry in a fixed order: the signed-in user is asked for first, and only when
// there is one is the DAO fetched and the insert awaited. The provider below supplies both steps
// as callbacks, so each call sees the current user and the database stays unread until an entry is
// due. Failures end as an empty result, except cancellation, which goes on to the caller.
Task<std::optional<std::string>> AuditService::log(AuditAction action, std::string entityType,
                                                   std::optional<std::string> details,
                                                   std::optional<std::string> entityId,
                                                   std::optional<std::string> reason) {
  const std::optional<UserViewModel> user = signedInUser_();
  if (!user) co_return std::nullopt;
  // Fetching the DAO is inside the try as well, so a database that cannot be opened costs the
  // entry, not the audited action.
  try {
    std::shared_ptr<AuditLogsDao> logs = logs_();
    // The DAO takes entityId before details, the reverse of this method's own order; both are
    // optional strings, so a swap would still compile.
    auto insert = logs->log(action, std::move(entityType), std::move(entityId), std::move(details), user->id,
                            user->name, user->role, std::move(reason));
    co_return co_await std::move(insert);
  } catch (const OperationCancelled&) {
    // This handler must stay ahead of the general ones, or a cancelled operation would carry on as
    // if only the entry had failed.
    throw;
  } catch (const std::exception&) {
    logBestEffortFailure("AuditService: failed to log " + std::string(enumName(action)));
  } catch (...) {
    // Whatever it was, the audited action goes on.
    AppLogger::debug("AuditService: failed to log " + std::string(enumName(action)) + ": unknown error");
  }
  co_return std::nullopt;
}

const Provider<std::shared_ptr<AuditService>> auditServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<AuthNotifier> auth = ref.read(authProvider.notifier());
      // A plain pointer that does not keep the container alive: the service must not log once the
      // container is gone.
      ProviderContainer* container = &ref.container();
      return std::make_shared<AuditService>([auth] { return auth->state(); },
                                            [container] { return container->read(auditLogsDaoProvider); });
    },
    {.name = "auditServiceProvider"});

}  // namespace tarvex
