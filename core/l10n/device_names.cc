// SPDX-License-Identifier: MIT
#include "core/l10n/device_names.h"

#include <algorithm>

#include "core/utils/trim.h"

namespace tarvex {
namespace {

// Suggests readable device names in the language in force, at random or avoiding names already
// taken. forLanguage selects one of nine fixed lists, and random and pickUnused draw from it, each
// with one overload that makes its own engine and one that uses the caller's. The lists must never
// be empty, because the picks use size() - 1 and front(). They are built during static
// initialisation, so static initialisers in other files must not depend on them.
const std::vector<std::string> kSpanish{
    "Lobo Solitario", "Búho Nocturno",  "Zorro Plateado", "Halcón de Hierro", "Jaguar Sigiloso",
    "Águila Real",    "Puma Andino",    "Cóndor Libre",   "Tigre de Fuego",   "León Valiente",
    "Dragón Dorado",  "Fénix Eterno",   "Gato Lunar",     "Lince Ibérico",    "Cuervo Sabio",
    "Colibrí Veloz",  "Delfín Viajero", "Oso Polar",      "Nutria Juguetona", "Coyote Astuto"};

const std::vector<std::string> kEnglish{
    "Lone Wolf",     "Night Owl",         "Silver Fox",        "Iron Hawk",    "Stealth Jaguar",
    "Royal Eagle",   "Andean Puma",       "Free Condor",       "Fire Tiger",   "Brave Lion",
    "Golden Dragon", "Eternal Phoenix",   "Lunar Cat",         "Iberian Lynx", "Wise Raven",
    "Swift Hummingbird", "Wandering Dolphin", "Polar Bear",    "Playful Otter", "Cunning Coyote"};

const std::vector<std::string> kFrench{
    "Loup Solitaire", "Hibou Nocturne",   "Renard Argenté", "Faucon de Fer",   "Jaguar Furtif",
    "Aigle Royal",    "Puma Andin",       "Condor Libre",   "Tigre de Feu",    "Lion Vaillant",
    "Dragon Doré",    "Phénix Éternel",   "Chat Lunaire",   "Lynx Ibérique",   "Corbeau Sage",
    "Colibri Rapide", "Dauphin Voyageur", "Ours Polaire",   "Loutre Joueuse",  "Coyote Rusé"};

const std::vector<std::string> kItalian{
    "Lupo Solitario", "Gufo Notturno",     "Volpe Argentata", "Falco di Ferro",   "Giaguaro Furtivo",
    "Aquila Reale",   "Puma Andino",       "Condor Libero",   "Tigre di Fuoco",   "Leone Coraggioso",
    "Drago Dorato",   "Fenice Eterna",     "Gatto Lunare",    "Lince Iberica",    "Corvo Saggio",
    "Colibrì Veloce", "Delfino Vagabondo", "Orso Polare",     "Lontra Giocosa",   "Coyote Astuto"};

const std::vector<std::string> kPortuguese{
    "Lobo Solitário",   "Coruja Noturna",    "Raposa Prateada", "Falcão de Ferro",    "Jaguar Furtivo",
    "Águia Real",       "Puma Andino",       "Condor Livre",    "Tigre de Fogo",      "Leão Valente",
    "Dragão Dourado",   "Fênix Eterna",      "Gato Lunar",      "Lince Ibérico",      "Corvo Sábio",
    "Beija-flor Veloz", "Golfinho Viajante", "Urso Polar",      "Lontra Brincalhona", "Coiote Astuto"};

const std::vector<std::string> kGerman{
    "Einsamer Wolf",   "Nachteule",               "Silberfuchs",   "Eiserner Falke",    "Verstohlener Jaguar",
    "Königlicher Adler", "Andenpuma",             "Freier Kondor", "Feuertiger",        "Tapferer Löwe",
    "Goldener Drache", "Ewiger Phönix",           "Mondkatze",     "Iberischer Luchs",  "Weiser Rabe",
    "Flinker Kolibri", "Umherstreifender Delfin", "Eisbär",        "Verspielter Otter", "Gerissener Kojote"};

const std::vector<std::string> kRussian{
    "Одинокий Волк",   "Ночная Сова",           "Серебряная Лиса", "Железный Ястреб", "Скрытный Ягуар",
    "Королевский Орёл", "Андская Пума",         "Свободный Кондор", "Огненный Тигр",  "Храбрый Лев",
    "Золотой Дракон",  "Вечный Феникс",         "Лунный Кот",      "Иберийская Рысь", "Мудрый Ворон",
    "Быстрый Колибри", "Странствующий Дельфин", "Белый Медведь",   "Игривая Выдра",   "Хитрый Койот"};

const std::vector<std::string> kJapanese{
    "孤高の狼",     "夜のフクロウ",     "銀の狐",               "鉄の鷹",           "隠密ジャガー",
    "王者の鷲",     "アンデスのピューマ", "自由なコンドル",     "炎の虎",           "勇敢なライオン",
    "黄金の龍",     "永遠のフェニックス", "月の猫",             "イベリアオオヤマネコ", "賢いカラス",
    "素早いハチドリ", "さすらいのイルカ", "ホッキョクグマ",     "遊び好きなカワウソ", "狡猾なコヨーテ"};

const std::vector<std::string> kChinese{
    "孤狼",     "夜枭",     "银狐",   "铁鹰",       "潜行美洲豹", "皇家雄鹰",   "安第斯美洲狮",
    "自由神鹰", "火虎",     "勇猛之狮", "黄金龙",   "永恒凤凰",   "月猫",       "伊比利亚猞猁",
    "智鸦",     "迅捷蜂鸟", "流浪海豚", "北极熊",   "顽皮水獭",   "狡猾郊狼"};

// Makes a new engine for each call, so the overloads without an engine share no generator state
// between callers. The four device values are spread over the engine's state by seed_seq.
DeviceNames::RandomEngine freshEngine() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return DeviceNames::RandomEngine(seed);
}

}  // namespace

const std::vector<std::string>& DeviceNames::forLanguage(AppLanguage language) {
  // effective() replaces system with a real language first, so the default branch serves English.
  // A language added to AppLanguage without a case here would also get the English names.
  switch (language.effective()) {
    case AppLanguage::es: return kSpanish;
    case AppLanguage::fr: return kFrench;
    case AppLanguage::it: return kItalian;
    case AppLanguage::pt: return kPortuguese;
    case AppLanguage::de: return kGerman;
    case AppLanguage::ru: return kRussian;
    case AppLanguage::ja: return kJapanese;
    case AppLanguage::zh: return kChinese;
    default: return kEnglish;
  }
}

std::string DeviceNames::random(AppLanguage language) {
  auto engine = freshEngine();
  return random(language, engine);
}

// Advances the caller's engine, so engines in the same state give the same name with the same
// standard library, which makes a pick repeatable.
std::string DeviceNames::random(AppLanguage language, RandomEngine& engine) {
  const auto& names = forLanguage(language);
  // Both bounds are inclusive: for a list of twenty names the index runs from 0 to 19.
  std::uniform_int_distribution<std::size_t> pick(0, names.size() - 1);
  return names[pick(engine)];
}

std::string DeviceNames::pickUnused(AppLanguage language, const std::set<std::string>& used,
                                    std::optional<std::string> wanted) {
  auto engine = freshEngine();
  return pickUnused(language, used, std::move(wanted), engine);
}

// Tries three sources in turn: the wanted name, a free name from the language's list, then a
// numbered name. The result is not added to used, so a caller picking several names must record
// each one before asking for the next.
std::string DeviceNames::pickUnused(AppLanguage language, const std::set<std::string>& used,
                                    std::optional<std::string> wanted, RandomEngine& engine) {
  // A missing wanted name and one of white space alone both become empty and count as no wish.
  const std::string preferred = wanted ? trimWhiteSpace(*wanted) : std::string();
  // The comparison is exact, so a name differing only in case counts as free. The trimmed form is
  // what gets returned.
  if (!preferred.empty() && !used.contains(preferred)) return preferred;

  // A copy, because shuffling works in place and the language's list is shared and const.
  std::vector<std::string> shuffled = forLanguage(language);
  std::shuffle(shuffled.begin(), shuffled.end(), engine);
  // A taken wish falls to a list name before any number is tried: with "Caja" wanted and in use, a
  // free "Lobo Solitario" wins over "Caja 2". Walking a shuffled list gives every free name a
  // chance and visits none twice, where repeated random draws could hit taken names again and
  // again.
  for (const auto& name : shuffled) {
    if (!used.contains(name)) return name;
  }

  // Reached only when the whole list is in use. The wanted name is kept as the base if there was
  // one; otherwise the first shuffled name serves, so the base varies between calls.
  const std::string& base = preferred.empty() ? shuffled.front() : preferred;
  // Counting starts at 2 because the bare base is known to be taken. With "Caja" and "Caja 2" in
  // use the result is "Caja 3". The loop needs no upper limit: used is finite, so some number is
  // free after at most used.size() + 1 tries.
  for (std::size_t number = 2;; ++number) {
    std::string candidate = base + " " + std::to_string(number);
    if (!used.contains(candidate)) return candidate;
  }
}

}  // namespace tarvex
