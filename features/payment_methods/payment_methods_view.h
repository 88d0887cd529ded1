// SPDX-License-Identifier: MIT
#pragma once
// The payment-methods tab of management: the methods in their sale order as
// cards (drag the handle to reorder; details, edit, activate and delete from
// the menu), the counts, and the "New method" button.
//
// Widget names: "payment-methods", "payment-methods-count",
// "payment-methods-active-count", "payment-methods-list",
// "payment-method-<id>", "payment-method-handle-<id>", "payment-method-menu-<id>",
// "payment-method-edit-<id>", "payment-method-toggle-<id>",
// "payment-method-delete-<id>", "payment-method-status-<id>",
// "payment-methods-summary", "payment_methods_create"; in the dialog
// "payment-method-form-name", "payment-method-form-evidence",
// "payment-method-form-active", "payment-method-form-cancel",
// "payment-method-form-save"; in the details "payment-method-details".
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/payment_method_model.h"
#include "features/common/layout/card_list_page.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

class PaymentMethodsView : public CardListPage {
 public:
  explicit PaymentMethodsView(ProviderContainer& container);
  ~PaymentMethodsView() override;

 private:
  struct HandleDrag {
    std::size_t from = 0;
    double startY = 0;
    bool moving = false;
  };

  void render();
  std::vector<PaymentMethodModel> shown() const;
  Gtk::Widget* makeCard(const PaymentMethodModel& method, std::size_t position);
  void renderSummary(const std::vector<PaymentMethodModel>& listed);
  void showMethodDialog(std::optional<PaymentMethodModel> method);
  void showDetails(const PaymentMethodModel& method);
  void confirmDelete(const PaymentMethodModel& method);
  Task<void> toggleActive(PaymentMethodModel method);
  Task<void> dropAt(std::size_t from, std::size_t to);
  std::size_t dropPositionAt(Gtk::Widget& handle, double y) const;

  ProviderContainer& container_;
  AsyncValue<std::vector<PaymentMethodModel>> methods_ = AsyncValue<std::vector<PaymentMethodModel>>::loading();
  std::optional<std::vector<PaymentMethodModel>> localOrder_;
  std::optional<HandleDrag> drag_;
  std::vector<Gtk::Widget*> cards_;
  Gtk::Label* count_ = nullptr;
  Gtk::Label* activeCount_ = nullptr;
  Subscription methodsWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
