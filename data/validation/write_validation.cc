// SPDX-License-Identifier: MIT
#include "data/validation/write_validation.h"

#include "core/utils/utf16_length.h"

namespace tarvex {
namespace {

// Checks one write against a table's column rules and turns what fails into an exception.
// ensureWritable calls validateWrite, which walks the rules in order, looks up each value by its
// SQL name and hands those present to testValue. At most one failure is recorded per column, and
// the walk goes on after a failure, so the caller learns of every bad column at once.
std::optional<ColumnFailure> testValue(const ColumnRule& rule, const GivenValue& value) {
  const std::string field(rule.fieldName);
  switch (value.kind) {
    case GivenValue::Kind::expression:
      return std::nullopt;
    case GivenValue::Kind::null:
      if (!rule.nullable) {
        return ColumnFailure{field, std::string(kNotNullableMessage), ColumnRuleBroken::notNullable};
      }
      return std::nullopt;
    case GivenValue::Kind::text: {
      // Made signed so that the comparisons with the int bounds are signed on both sides.
      const auto length = static_cast<long long>(utf16Length(value.text));
      // Both bounds are inclusive: with a minimum of 1 and a maximum of 255, lengths 1 and 255
      // pass, while 0 and 256 fail.
      if (rule.minLength && length < *rule.minLength) {
        return ColumnFailure{field, "Must at least be " + std::to_string(*rule.minLength) + " characters long.",
                             ColumnRuleBroken::minLength, *rule.minLength};
      }
      if (rule.maxLength && length > *rule.maxLength) {
        return ColumnFailure{field, "Must at most be " + std::to_string(*rule.maxLength) + " characters long.",
                             ColumnRuleBroken::maxLength, *rule.maxLength};
      }
      return std::nullopt;
    }
    case GivenValue::Kind::other:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ColumnFailure> validateWrite(std::span<const ColumnRule> rules, const GivenColumnLookup& given,
                                         bool inserting) {
  std::vector<ColumnFailure> failures;
  for (const ColumnRule& rule : rules) {
    if (rule.converted) {
      continue;
    }
    const std::optional<GivenValue> value = given(rule.sqlName);
    // An absent column is not the same as a NULL one: a given NULL is tested against nullable,
    // while an absent value matters only on an insert. An update may therefore leave out a
    // required column.
    if (value) {
      if (auto failure = testValue(rule, *value)) {
        failures.push_back(std::move(*failure));
      }
    } else if (inserting && rule.requiredOnInsert) {
      failures.push_back({std::string(rule.fieldName), std::string(kRequiredMessage), ColumnRuleBroken::required});
    }
  }
  return failures;
}

void ensureWritable(std::span<const ColumnRule> rules, const GivenColumnLookup& given, bool inserting,
                    const std::function<std::string()>& valuesText) {
  std::vector<ColumnFailure> failures = validateWrite(rules, given, inserting);
  if (!failures.empty()) {
    // valuesText is called only here, so an accepted write never pays for building its text form.
    throw InvalidDataException(valuesText(), std::move(failures));
  }
}

}  // namespace tarvex
