// SPDX-License-Identifier: MIT
#pragma once
// The legal tab of the settings (two cards, one to the terms and one to the
// privacy policy) and the two documents, each a page of its own pushed over
// the shell. The documents follow the language setting.
//
// Widget names: "legal-view", "legal-terms-card", "legal-privacy-card";
// "terms-page" / "privacy-page" with "legal-document", "legal-last-updated",
// "legal-section-<n>" (from 1) holding "legal-paragraph"s.
#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/help/legal_documents.h"

namespace tarvex {

class ProviderContainer;

class LegalView : public Gtk::Box {
 public:
  LegalView();
  ~LegalView() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  std::optional<bool> wide_;
};

enum class LegalDocumentKind { terms, privacy };

class LegalDocumentView : public Gtk::Box {
 public:
  LegalDocumentView(ProviderContainer& container, LegalDocumentKind kind);
  ~LegalDocumentView() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  LegalDocumentKind kind_;
  AppLanguage language_ = AppLanguage::system;
  std::optional<bool> wide_;
  Subscription languageWatch_;
};

std::unique_ptr<Gtk::Widget> makeTermsPage(ProviderContainer& container);
std::unique_ptr<Gtk::Widget> makePrivacyPage(ProviderContainer& container);

}  // namespace tarvex
