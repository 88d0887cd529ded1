// A state holder that composes a worker-side step: the data-access check must refuse it.
#include "data/daos/cart_dao.h"

namespace tarvex {

void emptyCart(DatabaseSession& session, const std::string& cartId) { CartDao::clearCartOn(session, cartId); }

}  // namespace tarvex
