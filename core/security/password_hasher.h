// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// @brief Turns a user's password into the text stored in `users.password`
/// and checks a typed password against such a text.
///
/// Every terminal of a shop reads the same stored texts, so the forms are
/// fixed to the character:
/// - "pbkdf2:<iterations>:<salt>:<key>", written by hash(): 100000
///   iterations, a salt of 64 lower-case hex digits (32 random bytes) and the
///   32-byte PBKDF2-HMAC-SHA256 key in 64 lower-case hex digits. The PBKDF2
///   salt is the salt TEXT (its 64 ASCII bytes), not the bytes it spells.
/// - "sha256:<salt>:<digest>", an older form that is only ever read: the hex
///   SHA-256 of the salt text followed by the password.
///
/// Passwords are taken as UTF-8. Neither a password nor a stored text is ever
/// logged or put into an error. Stateless and thread-safe; every call is
/// synchronous and a hash or a verification of the current form costs 100000
/// HMAC evaluations.
class PasswordHasher {
 public:
  static constexpr int kIterations = 100000;
  /// The highest iteration count a stored text may carry: a larger one would
  /// let one forged row hold a sign-in on the worker for minutes, so it never
  /// verifies.
  static constexpr int kMaxIterations = 1000000;

  /// The stored form of the password, with a new salt on every call.
  static std::string hash(std::string_view password);
  /// True when `stored` is a well-formed "pbkdf2:" or "sha256:" text made
  /// from this password; false for anything else (the empty text, a clear
  /// password, a wrong field count, an iteration count that is not a whole
  /// number from 1 to kMaxIterations). Compares in constant time.
  static bool verify(std::string_view password, std::string_view stored) noexcept;
  /// True when `stored` begins with neither "pbkdf2:" nor "sha256:" (case counts).
  static bool isPlaintext(std::string_view stored) noexcept;
  /// True for the older "sha256:" form, which a successful sign-in replaces
  /// by hash() of the password it verified.
  static bool needsRehash(std::string_view stored) noexcept;

  /// 64 lower-case hex digits from 32 bytes of the secure random source.
  static std::string generateSalt();
  /// The 32-byte PBKDF2-HMAC-SHA256 key of the password over the bytes of the
  /// salt text, as 64 lower-case hex digits; empty when it cannot be computed.
  static std::string computePbkdf2(std::string_view salt, std::string_view password, int iterations);
  /// The SHA-256 of the salt text followed by the password, as 64 lower-case
  /// hex digits; empty when it cannot be computed.
  static std::string computeSha256(std::string_view salt, std::string_view password);
};

}  // namespace tarvex
