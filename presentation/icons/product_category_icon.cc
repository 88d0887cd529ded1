// SPDX-License-Identifier: MIT
#include "presentation/icons/product_category_icon.h"

#include <algorithm>
#include <vector>
#include <string>

#include "core/utils/text_normalizer.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex::ProductCategoryIcon {
namespace {

// Chooses a category's icon and colour by looking for known words inside its lower-cased name. Two
// tables of rules, one giving icon codes and one giving colours, run through the same search,
// which stops at the first rule that matches and otherwise gives the caller's fallback. The tables
// are independent, so a new word has to go into both for icon and colour to follow it.
template <class T>
struct CategoryWordRule {
  // Written in lower case, as only the name is lower-cased. Accented and plain spellings are
  // listed separately ("café", "cafe"), and an empty word would match every name.
  std::vector<std::string_view> words;
  T result;
};

template <class T, std::size_t N>
T firstCategoryRuleMatch(std::string_view name, const CategoryWordRule<T> (&rules)[N], T otherwise) {
  const std::string lowered = TextNormalizer::lowerCase(name);
  // Position decides between matches: "Helado de café" meets "café" before "helado" and gets the
  // coffee icon.
  for (const CategoryWordRule<T>& rule : rules) {
    if (std::ranges::any_of(rule.words, [&](std::string_view word) { return lowered.find(word) != std::string::npos; }))
      return rule.result;
  }
  // An empty name contains none of the words and ends here too.
  return otherwise;
}

// The order matters: the first rule with a word in the name wins.
const CategoryWordRule<int> kCategoryIconRules[] = {
    {{"bebida", "drink"}, IconCodes::localDrink},
    {{"café", "cafe", "caliente"}, IconCodes::coffee},
    {{"cerveza", "alcohol", "cocktail", "cóctel"}, IconCodes::localBar},
    {{"pan", "panader", "bakery"}, IconCodes::bakeryDining},
    {{"postre", "dulce", "reposter", "dessert"}, IconCodes::cake},
    {{"pizza"}, IconCodes::localPizza},
    {{"hamburguesa", "burger", "fast"}, IconCodes::fastfood},
    {{"ensalad", "salad"}, IconCodes::eco},
    {{"marisc", "pescad", "seafood", "fish"}, IconCodes::setMeal},
    {{"carne", "parrilla", "grill", "bbq"}, IconCodes::outdoorGrill},
    {{"helado", "ice", "fría", "fria"}, IconCodes::icecream},
    {{"desayun", "breakfast"}, IconCodes::freeBreakfast},
    {{"snack", "picad"}, IconCodes::tapas},
    {{"vegan", "vegetar"}, IconCodes::spa},
    {{"infantil", "niño", "kids"}, IconCodes::childCare},
    {{"promo", "combo"}, IconCodes::localOffer},
    {{"comida", "plato"}, IconCodes::restaurant},
    {{"otro"}, IconCodes::category},
};

// Vegan and vegetarian names share the salads' colour but have an icon of
// their own.
const CategoryWordRule<Argb> kCategoryColourRules[] = {
    {{"bebida", "drink"}, 0xFF0288D1},
    {{"café", "cafe", "caliente"}, 0xFF795548},
    {{"cerveza", "alcohol", "cocktail", "cóctel"}, 0xFFF9A825},
    {{"pan", "panader", "bakery"}, 0xFFEF6C00},
    {{"postre", "dulce", "reposter", "dessert"}, 0xFFC2185B},
    {{"pizza"}, 0xFFD32F2F},
    {{"hamburguesa", "burger", "fast"}, 0xFFE64A19},
    {{"ensalad", "salad", "vegan", "vegetar"}, 0xFF388E3C},
    {{"marisc", "pescad", "seafood", "fish"}, 0xFF0097A7},
    {{"carne", "parrilla", "grill", "bbq"}, 0xFF6D4C41},
    {{"helado", "ice", "fría", "fria"}, 0xFF7B1FA2},
    {{"desayun", "breakfast"}, 0xFFF57F17},
    {{"snack", "picad"}, 0xFF5D4037},
    {{"infantil", "niño", "kids"}, 0xFF1976D2},
    {{"promo", "combo"}, 0xFF455A64},
    {{"comida", "plato"}, 0xFF512DA8},
    {{"otro"}, 0xFF9E9E9E},
};

// The children's rule gives this same blue, so the colour alone does not show whether a rule
// matched.
constexpr Argb kCategoryDefaultColour = 0xFF1976D2;

}  // namespace

int forName(std::string_view name) { return firstCategoryRuleMatch(name, kCategoryIconRules, IconCodes::sell); }

// The icon and the colour of one name can come from different rules: "Snack vegano" takes the
// tapas icon, as "snack" precedes "vegan" there, but the salads' green, whose rule holds "vegan"
// and precedes "snack" here.
Argb colorForName(std::string_view name) {
  return firstCategoryRuleMatch(name, kCategoryColourRules, kCategoryDefaultColour);
}

}  // namespace tarvex::ProductCategoryIcon
