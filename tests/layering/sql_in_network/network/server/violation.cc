// A server command that keeps a statement's text of its own: the data-access check must refuse it.
#include <string_view>

namespace tarvex {

constexpr std::string_view kOpenCarts = "SELECT id FROM cart_instances WHERE is_active = 1";

}  // namespace tarvex
