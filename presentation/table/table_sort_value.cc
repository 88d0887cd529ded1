// SPDX-License-Identifier: MIT
#include "presentation/table/table_sort_value.h"

#include <cmath>

#include "core/utils/utf16_compare.h"
#include "core/values/format_real.h"

namespace tarvex {
namespace {

// Orders sort values and writes them as text. The comparison handles two numbers first, turning a
// whole number into a double when it meets a real, then values of different kinds, then two texts
// or two date-times. All of it relies on the order of the variant's alternatives: indices 0 and 1
// are the numbers, 2 is the text and 3 the date-time.
bool isTableNumber(const TableSortValue& v) noexcept { return v.index() <= 1; }

double tableNumber(const TableSortValue& v) noexcept {
  if (const auto* whole = std::get_if<std::int64_t>(&v)) return static_cast<double>(*whole);
  return std::get<double>(v);
}

template <class V>
int threeWay(const V& a, const V& b) noexcept {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareTableSortValues(const TableSortValue& a, const TableSortValue& b) noexcept {
  if (isTableNumber(a) && isTableNumber(b)) {
    // Two whole numbers compare as integers, since as doubles 9007199254740992 and
    // 9007199254740993 would be equal.
    if (a.index() == 0 && b.index() == 0) return threeWay(std::get<0>(a), std::get<0>(b));
    const double x = tableNumber(a);
    const double y = tableNumber(b);
    // NaN sorts after every number, so the order stays a strict weak one.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
    return threeWay(x, y);
  }
  // Below this line both values hold the same kind, so std::get finds the alternative it asks for.
  if (a.index() != b.index()) return threeWay(a.index(), b.index());
  if (const auto* text = std::get_if<std::string>(&a)) return compareUtf16(*text, std::get<std::string>(b));
  return threeWay(std::get<DateTime>(a).microsecondsSinceEpoch(), std::get<DateTime>(b).microsecondsSinceEpoch());
}

std::string tableSortValueText(const TableSortValue& value) {
  switch (value.index()) {
    case 0:
      return std::to_string(std::get<std::int64_t>(value));
    case 1:
      return formatReal(std::get<double>(value));
    case 2:
      return std::get<std::string>(value);
    default:
      return std::get<DateTime>(value).toString();
  }
}

}  // namespace tarvex
