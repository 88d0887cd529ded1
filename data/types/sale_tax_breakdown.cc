// SPDX-License-Identifier: MIT
#include "data/types/sale_tax_breakdown.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

#include "core/values/format_real.h"

namespace tarvex {
namespace {

// Converts a sale's per-tax split to and from JSON, and gives it hashes and a readable text. The
// breakdown's methods loop over its items and leave each one to the item's own method, while the
// column form wraps the JSON form as a string. Reading is lenient about absent parts but throws
// when a present text or number has the wrong JSON type.
std::size_t combine(std::size_t seed, std::size_t value) noexcept {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// 0.0 and -0.0 compare equal, so both must hash alike to agree with operator==.
std::size_t hashReal(double value) noexcept { return std::hash<double>()(value == 0.0 ? 0.0 : value); }

std::string readText(const nlohmann::ordered_json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::invalid_argument(std::string("Tax breakdown item: ") + key + " is not a text");
  return it->get<std::string>();
}

double readNumber(const nlohmann::ordered_json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return 0.0;
  // Integers count as numbers too, so a rate written as 16 reads as 16.0.
  if (!it->is_number()) throw std::invalid_argument(std::string("Tax breakdown item: ") + key + " is not a number");
  return it->get<double>();
}

}  // namespace

std::size_t SaleTaxBreakdownItem::hash() const noexcept {
  std::size_t h = std::hash<std::string>()(taxId);
  h = combine(h, std::hash<std::string>()(name));
  h = combine(h, hashReal(rate));
  return combine(h, hashReal(amount));
}

nlohmann::ordered_json SaleTaxBreakdownItem::toJson() const {
  // ordered_json keeps insertion order, so the assignments below fix the key order of the text.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["taxId"] = taxId;
  json["name"] = name;
  json["rate"] = rate;
  json["amount"] = amount;
  return json;
}

SaleTaxBreakdownItem SaleTaxBreakdownItem::fromJson(const nlohmann::ordered_json& json) {
  // The values fill the struct by position, so their order must follow the member declarations.
  return {readText(json, "taxId"), readText(json, "name"), readNumber(json, "rate"), readNumber(json, "amount")};
}

std::string SaleTaxBreakdownItem::toString() const {
  return "SaleTaxBreakdownItem(taxId: " + taxId + ", name: " + name + ", rate: " + formatReal(rate) +
         ", amount: " + formatReal(amount) + ")";
}

std::size_t SaleTaxBreakdown::hash() const noexcept {
  // Starts from the item count and folds the items in list order, as equality compares them in
  // order too.
  std::size_t h = items.size();
  for (const auto& item : items) h = combine(h, item.hash());
  return h;
}

nlohmann::ordered_json SaleTaxBreakdown::toJson() const {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& item : items) array.push_back(item.toJson());
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["items"] = std::move(array);
  return json;
}

SaleTaxBreakdown SaleTaxBreakdown::fromJson(const nlohmann::ordered_json& json) {
  SaleTaxBreakdown breakdown;
  if (!json.is_object()) return breakdown;
  const auto it = json.find("items");
  if (it == json.end() || !it->is_array()) return breakdown;
  for (const auto& element : *it) {
    // Other elements are dropped silently, but an object with a wrongly typed value throws and no
    // breakdown is returned.
    if (element.is_object()) breakdown.items.push_back(SaleTaxBreakdownItem::fromJson(element));
  }
  return breakdown;
}

std::string SaleTaxBreakdown::toString() const {
  std::string text = "SaleTaxBreakdown(items: [";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    text += items[i].toString();
  }
  return text + "])";
}

// JSON has no NaN or infinity: dump() writes them as null, which readNumber turns into 0.0.
std::string SaleTaxBreakdown::toColumnText() const { return toJson().dump(); }

SaleTaxBreakdown SaleTaxBreakdown::fromColumnText(const std::string& text) {
  const auto json = nlohmann::ordered_json::parse(text);
  // Stricter than fromJson, which would turn a text such as "[]" into an empty breakdown.
  if (!json.is_object()) throw std::invalid_argument("The tax breakdown is not a JSON object");
  return fromJson(json);
}

}  // namespace tarvex
