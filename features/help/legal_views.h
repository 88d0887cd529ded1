// SPDX-License-Identifier: MIT
#pragma once
// The legal tab of the settings (two cards, one to the terms and one to the
// privacy policy) and the two documents, each a page of its own pushed over
// the shell. The documents follow the language setting.
//
// Widget names: "legal-view", "legal-terms-card", "legal-privacy-card";
// "terms-page" / "privacy-page" with "legal-document", "legal-last-updated",
// "legal-section-<n>" (from 1) holding "legal-paragraph"s.
#include <memory>
#include <optional>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/layout/self_rendering_box.h"
#include "presentation/help/legal_documents.h"

namespace tarvex {

class ProviderContainer;

class LegalView : public SelfRenderingBox {
 public:
  LegalView();
  ~LegalView() override;

 private:
  void render() override;
};

enum class LegalDocumentKind { terms, privacy };

class LegalDocumentView : public SelfRenderingBox {
 public:
  LegalDocumentView(ProviderContainer& container, LegalDocumentKind kind);
  ~LegalDocumentView() override;

 private:
  void render() override;
  LegalDocumentKind kind_;
  AppLanguage language_ = AppLanguage::system;
  Subscription languageWatch_;
};

std::unique_ptr<Gtk::Widget> makeTermsPage(ProviderContainer& container);
std::unique_ptr<Gtk::Widget> makePrivacyPage(ProviderContainer& container);

}  // namespace tarvex
