// A repository that runs a statement of its own: the data-access check must refuse it.
#include "data/session/database_session.h"

namespace tarvex {

void countLines(DatabaseSession& session) { session.select("SELECT COUNT(*) FROM cart_items"); }

}  // namespace tarvex
