// SPDX-License-Identifier: MIT
#pragma once
// The process's one instance of a desktop facility (the file dialog, the
// print service, the link launcher): the image installs the real one at its
// start; until then, and in processes that install none, a stand-in answers.
#include <memory>
#include <utility>

namespace tarvex {

template <class Service>
class InstalledService {
 public:
  /// The installed one, else `standIn`.
  static std::shared_ptr<Service> get(const std::shared_ptr<Service>& standIn) {
    return slot() ? slot() : standIn;
  }
  static void install(std::shared_ptr<Service> service) { slot() = std::move(service); }

 private:
  static std::shared_ptr<Service>& slot() {
    static std::shared_ptr<Service> service;
    return service;
  }
};

}  // namespace tarvex
