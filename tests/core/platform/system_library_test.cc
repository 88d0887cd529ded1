// SPDX-License-Identifier: MIT
#include "core/platform/system_library.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tarvex {
namespace {

// zlib is on every machine the program runs on; its version function takes nothing.
TEST(SystemLibrary, BindsAFunctionThatCanBeCalled) {
  SystemLibrary library("libz.so.1");
  // bind takes its function type from this variable, so the declaration must match the real C
  // signature.
  const char* (*version)() = nullptr;
  library.bind(version, "zlibVersion");
  EXPECT_NO_THROW(library.require());
  ASSERT_NE(version, nullptr);
  EXPECT_FALSE(std::string(version()).empty());
}

TEST(SystemLibrary, AMissingLibraryOrFunctionIsRefusedByName) {
  struct Case {
    const char* soname;
    const char* function;
    const char* named;  // in the refusal
  };
  // The first case lacks the whole library; the second has the library but not the function. The
  // refusal must name whichever one is absent.
  for (const Case& c : {Case{"libtarvex-no-such-library.so.9", "zlibVersion", "libtarvex-no-such-library.so.9"},
                        Case{"libz.so.1", "tarvex_no_such_function", "tarvex_no_such_function"}}) {
    SystemLibrary library(c.soname);
    // Starts as a value that is not null and must never be called, so the check after bind proves
    // that a failed lookup clears the pointer.
    void (*function)() = reinterpret_cast<void (*)()>(1);
    library.bind(function, c.function);
    EXPECT_EQ(function, nullptr) << c.soname;
    try {
      // bind itself does not throw; the failure is held back until require is called.
      library.require();
      ADD_FAILURE() << c.soname << " " << c.function << " was not refused";
    } catch (const std::runtime_error& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.named), std::string::npos) << refused.what();
    }
  }
}

struct Zlib {
  const char* (*version)() = nullptr;
};

TEST(SystemLibrary, ATableIsBoundOnceAndAMissingOneIsRefusedAtEveryCall) {
  auto bindVersion = [](SystemLibrary& library, Zlib& f) { library.bind(f.version, "zlibVersion"); };
  const Zlib& first = systemFunctions<Zlib>("libz.so.1", bindVersion);
  // Equal addresses show that the second call returned the table already bound instead of filling
  // another.
  EXPECT_EQ(&systemFunctions<Zlib>("libz.so.1", bindVersion), &first);
  ASSERT_NE(first.version, nullptr);

  auto bindMissing = [](SystemLibrary& library, Zlib& f) { library.bind(f.version, "tarvex_no_such_function"); };
  // The second round matters: a failed first attempt must not leave behind a table that a later
  // call would accept as bound.
  for (int call = 0; call < 2; ++call)
    EXPECT_THROW(systemFunctions<Zlib>("libz.so.1", bindMissing), std::runtime_error) << "call " << call;
}

}  // namespace
}  // namespace tarvex
