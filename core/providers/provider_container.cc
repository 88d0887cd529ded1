// SPDX-License-Identifier: MIT
#include "core/providers/provider_container.h"

#include <algorithm>
#include <chrono>

namespace tarvex {

namespace detail {
// Builds provider entries on demand, tears them down along their dependency edges and defers
// rebuilding to a zero-delay timer. ensureBuilt runs an entry's create step under a fresh
// RefState; disposeBuilt clears that state's element pointer, so copies of the old Ref go dead
// while the entry keeps its listeners and holds. A value published after the build reaches
// listeners first, then disposes the dependants that watch it. Disposals and cancelled listeners
// schedule pump, which rebuilds entries with listeners and erases unwanted auto-dispose ones.
void Element::valueChanged() {
  // A value set while create runs stays silent here; ensureBuilt notifies once afterwards, and
  // only on a rebuild.
  if (building_ || !built_) return;
  container_.valueChanged(*this);
}
}  // namespace detail

// ---- Ref ----------------------------------------------------------------------------

detail::Element& Ref::self() const {
  if (!state_->alive()) throw std::logic_error("Ref used after its provider was disposed");
  return *state_->element;
}

ProviderContainer& Ref::container() const {
  self();
  return *state_->container;
}

void Ref::onDispose(std::function<void()> callback) { self().disposers_.push_back(std::move(callback)); }

void Ref::cancelOnDispose(Subscription subscription) {
  auto held = std::make_shared<Subscription>(std::move(subscription));
  onDispose([held] { held->cancel(); });
}

Subscription Ref::keepAlive() { return state_->container->holdElement(self()); }

void Ref::invalidateSelf() { state_->container->invalidateElement(self()); }

// ---- Container ----------------------------------------------------------------------

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : overrides_(std::move(overrides)) {}

ProviderContainer::~ProviderContainer() {
  *alive_ = false;
  disposingAll_ = true;
  flush_.cancel();
  // Edges between entries are raw pointers, so every entry is disposed before the map frees one.
  for (auto& [key, element] : elements_) disposeBuilt(*element);
  elements_.clear();
}

detail::Element* ProviderContainer::find(const detail::ProviderKey& key) const {
  auto it = elements_.find(key);
  return it == elements_.end() ? nullptr : it->second.get();
}

const Override* ProviderContainer::overrideFor(const detail::ProviderKey& key) const {
  // Exact keys are tried first, so an override for one family member wins over a whole-family one
  // whatever their order in the list.
  for (const auto& o : overrides_) {
    if (!o.wholeFamily && o.key == key) return &o;
  }
  for (const auto& o : overrides_) {
    if (o.wholeFamily && o.key.identity == key.identity) return &o;
  }
  return nullptr;
}

void ProviderContainer::ensureBuilt(detail::Element& element) {
  if (element.built_) return;
  if (element.building_) {
    throw std::logic_error("Circular dependency: provider " +
                           (element.name_.empty() ? std::string("(unnamed)") : element.name_) +
                           " depends on itself");
  }
  element.building_ = true;
  element.buildError_ = nullptr;
  element.ref_ = std::make_shared<detail::RefState>(detail::RefState{this, &element});
  Ref ref(element.ref_);
  try {
    element.create(ref);
  } catch (...) {
    element.buildError_ = std::current_exception();
  }
  element.building_ = false;
  // A failed build counts as built too: its error is kept and rethrown to readers until the entry
  // is disposed, instead of building again at each read.
  element.built_ = true;
  ++element.buildCount_;
  if (element.buildCount_ > 1) notifyListeners(element, false);
}

void ProviderContainer::addDependency(detail::Element& dependent, detail::Element& dependency, bool watchesValue) {
  if (&dependent == &dependency) throw std::logic_error("A provider cannot watch itself");
  auto& list = dependency.dependents_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == &dependent; });
  if (it != list.end()) {
    // One edge per pair, and the flag only widens: watching `.notifier()` (false) and then the
    // provider itself (true) leaves true.
    it->second = it->second || watchesValue;
    return;
  }
  list.emplace_back(&dependent, watchesValue);
  dependent.dependencies_.push_back(&dependency);
}

void ProviderContainer::disposeBuilt(detail::Element& element) {
  if (!element.built_) return;
  // Cleared before the recursion so a second visit returns at once. If B and D watch A and D also
  // watches B, disposing A reaches D through B, then again from A's own copied list.
  element.built_ = false;
  // Dependants first: they may still use this value in their clean-up.
  auto dependents = element.dependents_;
  for (auto& [dependent, watches] : dependents) disposeBuilt(*dependent);
  element.ref_->element = nullptr;
  auto disposers = std::move(element.disposers_);
  element.disposers_.clear();
  // Clean-up runs last registered first, with the Ref already dead; a callback that throws does
  // not stop the others.
  for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }
  for (auto* dependency : element.dependencies_) {
    std::erase_if(dependency->dependents_, [&](const auto& p) { return p.first == &element; });
  }
  element.dependencies_.clear();
  element.clear();
  element.buildError_ = nullptr;
  if (!disposingAll_) scheduleFlush();
}

void ProviderContainer::invalidateElement(detail::Element& element) { disposeBuilt(element); }

void ProviderContainer::invalidateIdentity(const void* identity) {
  std::vector<detail::Element*> members;
  for (auto& [key, element] : elements_) {
    if (key.identity == identity) members.push_back(element.get());
  }
  // Disposal waits until the scan is over, since a clean-up callback may read a provider and
  // insert into elements_, invalidating the iterator.
  for (auto* e : members) disposeBuilt(*e);
}

void ProviderContainer::valueChanged(detail::Element& element) {
  notifyListeners(element, true);
  auto dependents = element.dependents_;
  for (auto& [dependent, watches] : dependents) {
    if (watches) disposeBuilt(*dependent);
  }
}

void ProviderContainer::notifyListeners(detail::Element& element, bool valueOnly) {
  // The copy shares ownership of the records, so a callback can cancel its own subscription while
  // it is running.
  auto listeners = element.listeners_;
  for (auto& record : listeners) {
    if (valueOnly && !record->watchesValue) continue;
    // A listener removed by an earlier one in this round is not called.
    if (std::find(element.listeners_.begin(), element.listeners_.end(), record) == element.listeners_.end()) continue;
    record->notify();
  }
}

Subscription ProviderContainer::addListener(detail::Element& element, std::shared_ptr<detail::ListenerRecord> record) {
  element.listeners_.push_back(record);
  std::weak_ptr<bool> alive = alive_;
  // Captures the key and looks the entry up again, because the entry may have been erased before
  // the cancellation.
  return Subscription([this, alive, key = element.key(), weak = std::weak_ptr<detail::ListenerRecord>(record)] {
    if (alive.expired()) return;
    auto* e = find(key);
    if (!e) return;
    auto r = weak.lock();
    std::erase(e->listeners_, r);
    if (!e->hasListeners()) scheduleFlush();
  });
}

Subscription ProviderContainer::holdElement(detail::Element& element) {
  ++element.holds_;
  std::weak_ptr<bool> alive = alive_;
  return Subscription([this, alive, key = element.key()] {
    if (alive.expired()) return;
    auto* e = find(key);
    if (!e || e->holds_ == 0) return;
    if (--e->holds_ == 0) scheduleFlush();
  });
}

void ProviderContainer::scheduleFlush() {
  if (flush_.isActive()) return;
  flush_ = Timer::once(std::chrono::milliseconds(0), [this] { pump(); });
}

void ProviderContainer::pump() {
  flush_.cancel();
  // Repeats because one round can make work for the next: if auto-dispose B alone watches
  // auto-dispose A, round one erases B, round two erases A and round three finds nothing and
  // stops.
  for (int round = 0; round < 1000; ++round) {
    bool changed = false;
    std::vector<detail::Element*> toBuild;
    for (auto& [key, element] : elements_) {
      if (!element->built_ && element->hasListeners()) toBuild.push_back(element.get());
    }
    for (auto* element : toBuild) {
      // An earlier build in this round may have built this entry already or removed its last
      // listener.
      if (element->built_ || !element->hasListeners()) continue;
      ensureBuilt(*element);
      changed = true;
    }
    std::vector<detail::ProviderKey> unused;
    for (auto& [key, element] : elements_) {
      if (element->autoDispose_ && !element->isWanted() && !element->building_) {
        unused.push_back(key);
      }
    }
    for (const auto& key : unused) {
      auto it = elements_.find(key);
      if (it == elements_.end()) continue;
      disposeBuilt(*it->second);
      // Its clean-up may have made it wanted again.
      if (it->second->isWanted()) continue;
      elements_.erase(it);
      changed = true;
    }
    if (!changed) break;
  }
  // disposeBuilt schedules a flush even from inside the loop; once the rounds settle, that flush
  // has nothing left to do.
  flush_.cancel();
}

}  // namespace tarvex
