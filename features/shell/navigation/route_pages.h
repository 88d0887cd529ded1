// SPDX-License-Identifier: MIT
#pragma once
// The page of each route: a factory per route name. The set-up and sign-in
// routes take their argument record (presentation/routing/route_args.h); the
// others take nothing. A route whose screen does not exist yet shows a plain
// placeholder page with its title.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

using RoutePageBuilder = std::function<std::unique_ptr<Gtk::Widget>(ProviderContainer&, const std::any& arguments)>;

/// Every route of the tree with its factory.
std::map<std::string, RoutePageBuilder> defaultRoutePages();

/// The page of a tab of the root view or of a hub, by its route name.
std::unique_ptr<Gtk::Widget> tabPage(ProviderContainer& container, const std::string& routeName);

/// The placeholder page of a route: an EmptyInfo with the route's title,
/// named "placeholder-<RouteName>".
std::unique_ptr<Gtk::Widget> placeholderPage(const std::string& routeName);
/// The title the placeholder shows: the module's name for a module route.
std::string routeTitle(const std::string& routeName);

}  // namespace tarvex
