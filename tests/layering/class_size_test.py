#!/usr/bin/env python3
"""The class-size check counts what a class declares and fails past its limit.

    class_size_test.py CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]
sys.path.insert(0, os.path.dirname(CHECK))
import check_class_size  # noqa: E402

HEADER = """
#pragma once
#include <functional>
// class Commented { void notCounted(); };
namespace tarvex {
template <class A, class B> struct Pair;
class Holder : public Base<Pair<int, int>>, private Other {
 public:
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  explicit Holder(int seed);
  ~Holder() override;
  bool operator==(const Holder&) const = default;
  template <class T>
  T read(T fallback) const { return fallback; }
  static int make(int a, int b);
  struct Options {
    bool flag = false;
    int weight() const;
  };
  enum class Kind { one, two };
 private:
  friend class Friend;
  using Callback = std::function<void(int)>;
  std::function<void(int, int)> onChange_;
  Callback callback_{};
  int value_ = compute(1);
  const char* text_ = "void fake();";
};
}  // namespace tarvex
"""

found = {}
with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "presentation"))
    with open(os.path.join(root, "presentation", "holder.h"), "w") as f:
        f.write(HEADER)
    for count, name, _, _ in check_class_size.classes_of(os.path.join(root, "presentation", "holder.h")):
        found[name] = count
    expected = {"Holder": 5, "Holder::Options": 1}
    if found != expected:
        sys.exit(f"counted {found}, expected {expected}")

    passing = subprocess.run([sys.executable, CHECK, "--limit", "5", root, "presentation"], capture_output=True, text=True)
    failing = subprocess.run([sys.executable, CHECK, "--limit", "4", root, "presentation"], capture_output=True, text=True)
    if passing.returncode != 0:
        sys.exit("a class at the limit failed: " + passing.stdout)
    if failing.returncode == 0 or "Holder declares 5 member functions (at most 4)" not in failing.stdout:
        sys.exit("a class past the limit passed: " + failing.stdout)
print("ok")
