// SPDX-License-Identifier: MIT
// The customer picker of the cart header.
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/kit/follow_into.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_header.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/pos/cart_panel_rules.h"
#include "repositories/customers/customer_providers.h"

namespace tarvex {
namespace {

// Shows a dialog with a search field above a list of customers and hands the chosen one's id and
// name to the caller's callback. The customer stream and the search text are the two inputs; a
// change of either rebuilds the results box from the stored state of both. A click on a customer's
// tile runs the callback and then closes the dialog, while the cancel button closes it without
// calling back.
const ComponentCss cartCustomerPickerCss("cart-customer-picker", R"(
.customer-tile { padding: 8px; border-radius: 8px; }
.customer-tile:hover { background-color: @surface_container_high; }
.customer-avatar { background-color: @primary_container; color: @on_primary_container; border-radius: 20px;
  min-width: 40px; min-height: 40px; font-weight: 600; }
.customer-name { color: @text_primary; }
.customer-phone { color: @text_secondary; font-size: 12px; }
.customer-note { color: @text_secondary; }
.customer-error { color: @error; }
)");

// The dialog's body. The search field stands outside the results box, so rebuilding the results on
// each keystroke leaves its text, cursor and focus alone.
class CartCustomerPickerBody : public Gtk::Box {
 public:
  CartCustomerPickerBody(ProviderContainer& container, std::function<void(std::string, std::string)> onSelected,
                         DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), onSelected_(std::move(onSelected)), dialog_(std::move(dialog)) {
    set_name("customer-picker");
    search_ = Gtk::make_managed<Gtk::SearchEntry>();
    search_->set_name("customer-search");
    search_->set_placeholder_text(std::string(currentL10n()->sBuscarPorNombre()));
    search_->signal_changed().connect([this] {
      searchText_ = search_->get_text();
      render();
    });
    pack_start(*search_, Gtk::PACK_SHRINK);
    results_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    results_->set_name("customer-results");
    pack_start(*results_, Gtk::PACK_SHRINK);
    // Started last because its callback renders into results_, which has to exist by then.
    watch_ = followInto(container, customersStreamProvider, customers_, [this] { render(); });
  }

 private:
  // Throws away the old results and draws one of four states: loading, failed, nothing to show, or
  // the list. The stored value is read only after loading and error are ruled out, so keep that
  // order.
  void render() {
    clearChildren(*results_);
    const auto l10n = currentL10n();
    if (customers_.isLoading()) {
      auto* spinner = runningSpinner("customer-loading", -1, 120);
      results_->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else if (customers_.hasError()) {
      auto* error = Gtk::make_managed<Gtk::Label>(std::string(l10n->sErrorAlCargarClientes()));
      error->set_name("customer-error");
      error->set_size_request(-1, 60);
      error->get_style_context()->add_class("customer-error");
      results_->pack_start(*error, Gtk::PACK_SHRINK);
    } else {
      const std::vector<Customer> shown = filterCustomersByName(customers_.value(), searchText_);
      if (shown.empty()) {
        auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        empty->set_name("customer-empty");
        empty->set_size_request(-1, 120);
        empty->set_valign(Gtk::ALIGN_CENTER);
        auto* icon = Gtk::make_managed<IconGlyph>(IconCodes::personSearch, 36);
        icon->get_style_context()->add_class("customer-note");
        empty->pack_start(*icon, Gtk::PACK_SHRINK);
        // An empty list has two meanings. With no search text there are no customers at all; with
        // text such as "Ana" none of them matched. A single space already counts as search text.
        auto* text = Gtk::make_managed<Gtk::Label>(
            std::string(searchText_.empty() ? l10n->sNoHayClientesRegistrados() : l10n->commonNoResults()));
        text->set_name("customer-empty-text");
        text->get_style_context()->add_class("customer-note");
        empty->pack_start(*text, Gtk::PACK_SHRINK);
        empty->set_valign(Gtk::ALIGN_CENTER);
        results_->pack_start(*empty, Gtk::PACK_SHRINK);
      } else {
        auto* scrolled = Gtk::make_managed<Gtk::ScrolledWindow>();
        scrolled->set_name("customer-list");
        // No sideways scrolling: the list is held to the dialog's width, which lets long names and
        // phones end in an ellipsis.
        scrolled->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        // A scrolled window asks for little height of its own accord, so the height is requested
        // from the number of customers shown.
        scrolled->set_size_request(-1, customerListHeight(shown.size()));
        auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
        for (const Customer& customer : shown) list->pack_start(*tile(customer), Gtk::PACK_SHRINK);
        scrolled->add(*list);
        results_->pack_start(*scrolled, Gtk::PACK_SHRINK);
      }
    }
    results_->show_all();
  }

  Gtk::Widget* tile(const Customer& customer) {
    // A plain Gtk::Box has no window of its own to receive clicks, so the row is wrapped in an
    // event box.
    auto* box = Gtk::make_managed<Gtk::EventBox>();
    box->set_name("customer-" + customer.id);
    box->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_size_request(-1, 56);
    row->get_style_context()->add_class("customer-tile");
    auto* avatar = Gtk::make_managed<Gtk::Label>(customerInitial(customer.name));
    avatar->get_style_context()->add_class("customer-avatar");
    avatar->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*avatar, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    auto* name = Gtk::make_managed<Gtk::Label>(customer.name);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class("customer-name");
    texts->pack_start(*name, Gtk::PACK_SHRINK);
    // A missing phone and an empty one are treated alike: the second line is left out and the name
    // is centred by itself.
    if (customer.phone && !customer.phone->empty()) {
      auto* phone = Gtk::make_managed<Gtk::Label>(*customer.phone);
      phone->set_xalign(0);
      phone->set_ellipsize(Pango::ELLIPSIZE_END);
      phone->get_style_context()->add_class("customer-phone");
      texts->pack_start(*phone, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    box->add(*row);
    // The id and name are captured by value because `customer` refers into the list local to
    // render(), which is gone before any click arrives.
    box->signal_button_release_event().connect([this, id = customer.id, customerName = customer.name](GdkEventButton* e) {
      // Only the primary button chooses; returning false lets other buttons' releases go on to the
      // parents.
      if (e->button != 1) return false;
      // Copies: closing the dialog destroys this tile.
      auto onSelected = onSelected_;
      DialogHandle<bool> dialog = dialog_;
      // The callback runs while the dialog is still open, and an empty callback is skipped, so the
      // dialog closes either way.
      if (onSelected) onSelected(id, customerName);
      dialog.close(true);
      return true;
    });
    return box;
  }

  std::function<void(std::string, std::string)> onSelected_;
  DialogHandle<bool> dialog_;
  Gtk::SearchEntry* search_ = nullptr;
  Gtk::Box* results_ = nullptr;
  std::string searchText_;
  AsyncValue<std::vector<Customer>> customers_;
  // Declared last so that it is destroyed first: its callback uses this object and writes
  // customers_.
  Subscription watch_;
};

}  // namespace

// The dialog's own result is dropped on purpose, since the choice reaches the caller through
// `onSelected`. That callback is not called when the dialog is cancelled, so a caller must not
// wait for it.
void showCustomerPickerDialog(Gtk::Widget& context, ProviderContainer& container,
                              std::function<void(std::string, std::string)> onSelected) {
  const auto l10n = currentL10n();
  auto ignored = showResponsiveDialog<bool>(
      context, std::string(l10n->sSeleccionarCliente()),
      [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        // Moves the callback out of a parameter captured by reference, so this builder is good for
        // one run, and only while the function is still active. The footer's cancel action instead
        // copies its handle, because it is used later.
        return Gtk::make_managed<CartCustomerPickerBody>(container, std::move(onSelected), dialog);
      },
      std::nullopt,
      [&](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        return makeDialogFooter({cancelDialogAction([dialog] { dialog.close(); }, "customer-cancel")});
      });
}

}  // namespace tarvex
