// SPDX-License-Identifier: MIT
#pragma once
// ProviderContainer: creates, caches and disposes the shared objects of the
// program and rebuilds what depends on them.
//
// Each provider (see provider.h) has one entry per container, keyed by the
// provider (and, for a family, by its argument, compared by value). An entry
// is built on first use. Building it through Ref::watch records a dependency:
// when a watched entry is invalidated or publishes a new value, every entry
// that watched it is disposed (its onDispose callbacks run, dependants first)
// and built again at its next read or, if someone listens to it, on the next
// idle of the main loop (or at pump()). An auto-dispose entry is disposed on
// idle once nobody listens to it and nothing watches it; a kept-alive one
// stays until invalidated or until the container goes.
//
// Main thread only.
#include <any>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/async/spawn.h"
#include "core/async/timer.h"
#include "core/streams/subscription.h"

namespace tarvex {

class ProviderContainer;
class Ref;

namespace detail {

struct FamilyArg {
  virtual ~FamilyArg() = default;
  virtual std::size_t hash() const = 0;
  virtual bool equals(const FamilyArg& other) const = 0;
};

struct ProviderKey {
  const void* identity = nullptr;
  std::shared_ptr<const FamilyArg> arg;

  bool operator==(const ProviderKey& other) const {
    if (identity != other.identity) return false;
    if (!arg || !other.arg) return !arg && !other.arg;
    return arg->equals(*other.arg);
  }
};

struct ProviderKeyHash {
  std::size_t operator()(const ProviderKey& key) const noexcept {
    std::size_t h = std::hash<const void*>{}(key.identity);
    return key.arg ? h ^ (key.arg->hash() + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)) : h;
  }
};

struct RefState {
  ProviderContainer* container = nullptr;
  class Element* element = nullptr;
  bool alive() const noexcept { return element != nullptr; }
};

struct ListenerRecord {
  std::function<void()> notify;
  bool watchesValue = true;
};

// One provider's entry in one container. The typed part (the value and how
// it is built) lives in ValueElement.
class Element {
 public:
  Element(ProviderContainer& container, ProviderKey key, bool autoDispose, std::string name)
      : container_(container), key_(std::move(key)), autoDispose_(autoDispose), name_(std::move(name)) {}
  virtual ~Element() = default;

  const ProviderKey& key() const noexcept { return key_; }
  const std::string& name() const noexcept { return name_; }
  bool isBuilt() const noexcept { return built_; }
  int buildCount() const noexcept { return buildCount_; }
  // Rethrows the error the last build ended with.
  void rethrowBuildError() const {
    if (buildError_) std::rethrow_exception(buildError_);
  }

 protected:
  // Builds the value; called by the container.
  virtual void create(Ref& ref) = 0;
  // Drops the value.
  virtual void clear() noexcept = 0;
  // The typed part reports a new value published without a rebuild.
  void valueChanged();
  bool isBuilding() const noexcept { return building_; }

 private:
  friend class ::tarvex::ProviderContainer;
  friend class ::tarvex::Ref;

  bool hasListeners() const noexcept { return !listeners_.empty(); }
  bool isWanted() const noexcept { return hasListeners() || !dependents_.empty() || holds_ > 0; }

  ProviderContainer& container_;
  ProviderKey key_;
  bool autoDispose_;
  std::string name_;
  bool built_ = false;
  bool building_ = false;
  int buildCount_ = 0;
  int holds_ = 0;
  std::exception_ptr buildError_;
  std::shared_ptr<RefState> ref_;
  std::vector<std::function<void()>> disposers_;
  std::vector<Element*> dependencies_;
  std::vector<std::pair<Element*, bool>> dependents_;  // (element, watches the value)
  std::vector<std::shared_ptr<ListenerRecord>> listeners_;
};

}  // namespace detail

// Replaces a provider's (or a whole family's) build in one container, for tests.
struct Override {
  detail::ProviderKey key;
  bool wholeFamily = false;
  std::any build;
};

// What a provider's build gets: watch and read other providers, listen to
// them, register clean-up. A Ref belongs to one build of one provider; once
// that build is disposed, using it throws std::logic_error. Copy it (it is a
// small handle) to keep it in a state holder; never keep a reference to it.
class Ref {
 public:
  explicit Ref(std::shared_ptr<detail::RefState> state) : state_(std::move(state)) {}

  template <class P>
  typename P::Exposed watch(const P& provider);
  template <class P>
  typename P::Exposed read(const P& provider);
  // Calls `onChange` with each new value of `provider` while this build lives.
  template <class P, class F>
  void listen(const P& provider, F onChange);
  template <class P>
  void invalidate(const P& provider);
  void invalidateSelf();
  void onDispose(std::function<void()> callback);
  // Cancels `subscription` when this build is disposed.
  void cancelOnDispose(Subscription subscription);
  // Keeps this entry from being disposed for want of listeners until the
  // returned subscription is cancelled (a mutation holds itself while its
  // work runs). An invalidation still disposes it.
  [[nodiscard]] Subscription keepAlive();

  bool isAlive() const noexcept { return state_->alive(); }
  ProviderContainer& container() const;

 private:
  detail::Element& self() const;
  std::shared_ptr<detail::RefState> state_;
};

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {});
  // Disposes every entry, dependants before what they depend on.
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The provider's current value, building it (and what it watches) first
  // when needed. Rethrows the error its build ended with.
  template <class P>
  typename P::Exposed read(const P& provider);

  // Calls `onChange` with each new value: after a rebuild and, for stream,
  // future and notifier providers, after each published value. Listening
  // builds the provider and keeps it alive. A build error goes to `onError`
  // (or to the uncaught-error handler).
  template <class P>
  [[nodiscard]] Subscription listen(const P& provider, std::function<void(const typename P::Exposed&)> onChange,
                                    std::function<void(std::exception_ptr)> onError = {},
                                    bool fireImmediately = false);

  // Disposes the provider's value and its dependants now; they are built
  // again at their next read, or on idle when listened to. A family handle
  // invalidates every member of the family.
  template <class P>
  void invalidate(const P& provider);

  // True when the provider has an entry with a built value.
  template <class P>
  bool isBuilt(const P& provider) const {
    auto* e = find(provider.key());
    return e && e->isBuilt();
  }
  // How many times the provider's entry has been built (0 without an entry).
  template <class P>
  int buildCount(const P& provider) const {
    auto* e = find(provider.key());
    return e ? e->buildCount() : 0;
  }

  // Runs the pending rebuilds and disposals now instead of on idle.
  void pump();

  // Expires when the container is destroyed: work that may outlive it (a
  // write still on the database worker at closing) checks it before it
  // reaches into the container again.
  std::weak_ptr<const bool> lifetime() const { return alive_; }

 private:
  friend class Ref;
  friend class detail::Element;

  detail::Element* find(const detail::ProviderKey& key) const;
  template <class P>
  detail::Element& obtain(const P& provider);
  const Override* overrideFor(const detail::ProviderKey& key) const;

  void ensureBuilt(detail::Element& element);
  void addDependency(detail::Element& dependent, detail::Element& dependency, bool watchesValue);
  void invalidateElement(detail::Element& element);
  void invalidateIdentity(const void* identity);
  void disposeBuilt(detail::Element& element);
  void valueChanged(detail::Element& element);
  void notifyListeners(detail::Element& element, bool valueOnly);
  Subscription addListener(detail::Element& element, std::shared_ptr<detail::ListenerRecord> record);
  void scheduleFlush();
  Subscription holdElement(detail::Element& element);

  std::vector<Override> overrides_;
  std::unordered_map<detail::ProviderKey, std::unique_ptr<detail::Element>, detail::ProviderKeyHash> elements_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Timer flush_;
  bool disposingAll_ = false;
};

// ---- Templates ----------------------------------------------------------------------

template <class P>
detail::Element& ProviderContainer::obtain(const P& provider) {
  if (auto* existing = find(provider.key())) return *existing;
  auto element = provider.createElement(*this, overrideFor(provider.key()));
  auto& ref = *element;
  elements_.emplace(provider.key(), std::move(element));
  return ref;
}

template <class P>
typename P::Exposed ProviderContainer::read(const P& provider) {
  detail::Element& element = obtain(provider);
  ensureBuilt(element);
  // A read alone keeps no auto-dispose entry alive.
  if (element.autoDispose_ && !element.isWanted()) scheduleFlush();
  return P::expose(element);
}

template <class P>
Subscription ProviderContainer::listen(const P& provider, std::function<void(const typename P::Exposed&)> onChange,
                                       std::function<void(std::exception_ptr)> onError, bool fireImmediately) {
  detail::Element& element = obtain(provider);
  auto record = std::make_shared<detail::ListenerRecord>();
  record->watchesValue = P::watchesValue;
  record->notify = [&element, onChange = std::move(onChange), onError = std::move(onError)] {
    std::optional<typename P::Exposed> value;
    try {
      value.emplace(P::expose(element));
    } catch (...) {
      if (onError) {
        onError(std::current_exception());
      } else {
        reportUncaughtError(std::current_exception());
      }
      return;
    }
    onChange(*value);
  };
  Subscription subscription = addListener(element, record);
  ensureBuilt(element);
  if (fireImmediately) record->notify();
  return subscription;
}

template <class P>
void ProviderContainer::invalidate(const P& provider) {
  if constexpr (requires { provider.familyIdentity(); }) {
    invalidateIdentity(provider.familyIdentity());
  } else if (auto* element = find(provider.key())) {
    invalidateElement(*element);
  }
}

template <class P>
typename P::Exposed Ref::watch(const P& provider) {
  detail::Element& me = self();
  ProviderContainer& c = *state_->container;
  detail::Element& dependency = c.obtain(provider);
  c.addDependency(me, dependency, P::watchesValue);
  c.ensureBuilt(dependency);
  return P::expose(dependency);
}

template <class P>
typename P::Exposed Ref::read(const P& provider) {
  self();
  return state_->container->read(provider);
}

template <class P, class F>
void Ref::listen(const P& provider, F onChange) {
  self();
  cancelOnDispose(
      state_->container->listen(provider, std::function<void(const typename P::Exposed&)>(std::move(onChange))));
}

template <class P>
void Ref::invalidate(const P& provider) {
  self();
  state_->container->invalidate(provider);
}

}  // namespace tarvex
