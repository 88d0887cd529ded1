// SPDX-License-Identifier: MIT
#include "data/demo/demo_photo_fetcher.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "core/async/spawn.h"
#include "data/demo/demo_catalogues.h"

namespace tarvex::demo {
namespace {

using PhotoNames = std::map<std::string_view, std::string_view>;

// Food-image names; those not listed are the catalogue name in lower case, hyphenated.
const PhotoNames& foodImageNames() {
  // Built on the first call and shared afterwards. The views point at string literals, so they
  // stay valid for the life of the program.
  static const PhotoNames names{
      {"Espresso Beans", "coffee-beans"}, {"Black Tea Bags", "tea-bags"}, {"Chai Spice Mix", "garam-masala"},
      {"Whole Milk", "milk"}, {"Heavy Cream", "whipped-cream"}, {"Unsalted Butter", "butter"},
      {"Large Eggs", "egg"}, {"Parmesan Cheese", "parmesan"}, {"Mozzarella", "mozzarella-balls"},
      {"Greek Yogurt", "plain-yogurt"}, {"Lemons", "lemon"}, {"Apples", "apple"}, {"Avocados", "avocado"},
      {"Romaine Lettuce", "romaine"}, {"Red Onions", "red-onion"}, {"Fresh Basil", "basil"},
      {"Baby Spinach", "spinach"}, {"Bacon", "raw-bacon"}, {"Smoked Ham", "ham"}, {"Sliced Turkey", "deli-turkey"},
      {"All-Purpose Flour", "flour"}, {"Bread Flour", "flour"}, {"Granulated Sugar", "white-sugar"},
      {"Brown Sugar", "light-brown-sugar"}, {"Active Dry Yeast", "yeast"}, {"Sea Salt", "salt"},
      {"Ground Cinnamon", "cinnamon"}, {"Dark Chocolate Chips", "chocolate-chips"}, {"Maple Syrup", "pancake-syrup"},
      {"Flour Tortillas", "flour-tortilla"}, {"Brioche Buns", "brioche-bun"}, {"Caesar Dressing", "vinaigrette"},
      {"Drip Coffee", "brewed-coffee"}, {"Fresh Lemonade", "lemonade"}, {"Iced Black Tea", "iced-tea"},
      {"Banana Bread Slice", "banana-bread"}, {"Fudge Brownie", "brownies"}, {"Tomato Basil Soup", "tomato-soup"},
  };
  return names;
}

// PhotoNames whose food image is their own name, hyphenated.
constexpr std::array<std::string_view, 23> kHyphenatedFoodImages{
    "Matcha Powder", "Oat Milk", "Cream Cheese", "Cheddar Cheese", "Vanilla Ice Cream", "Strawberries",
    "Blueberries", "Bananas", "Carrots", "Roma Tomatoes", "Chicken Breast", "Ground Beef", "Vanilla Extract",
    "Cocoa Powder", "Rolled Oats", "Olive Oil", "Honey", "Sourdough Bread", "Mayonnaise", "Chocolate Syrup",
    "Caramel Sauce", "Espresso", "Cinnamon Roll"};

// File names for the second source photo tries. They are kept in readable form, blanks and
// brackets included, and encoded only when the address is put together.
const PhotoNames& mediaFileNames() {
  static const PhotoNames names{
      {"Unsalted Butter", "NCI butter.jpg"}, {"Large Eggs", "6-Pack-Chicken-Eggs.jpg"},
      {"All-Purpose Flour", "Wheat-flour.jpg"}, {"Bread Flour", "Wheat-flour.jpg"},
      {"Sea Salt", "Dead Sea salt crystals.jpg"}, {"Cocoa Powder", "Cocoa powder.jpg"},
      {"Heavy Cream", "Whipping Cream.jpg"}, {"Hot Chocolate", "Hot chocolate (2).jpg"},
      {"Iced Coffee", "Iced coffee.jpg"},
  };
  return names;
}

// Article titles for catalogue names that differ from them. Several names may share a title, as
// both cold brew entries do; the lead images are therefore filed by catalogue name, not by title.
const PhotoNames& articleTitles() {
  static const PhotoNames titles{
      {"Espresso Beans", "Coffee bean"}, {"Cold Brew Concentrate", "Cold brew coffee"},
      {"Large Eggs", "Eggs as food"}, {"Greek Yogurt", "Strained yogurt"}, {"Russet Potatoes", "Russet Burbank"},
      {"Chicken Breast", "White meat"}, {"Sliced Turkey", "Lunch meat"}, {"Active Dry Yeast", "Nutritional yeast"},
      {"Caesar Dressing", "Caesar salad"}, {"Americano", "Caffè americano"}, {"Caramel Macchiato", "Latte macchiato"},
      {"Iced Latte", "Latte macchiato"}, {"Chai Latte", "Masala chai"}, {"Cold Brew To-Go Bottle", "Cold brew coffee"},
      {"Lemons", "Lemon"}, {"Whole Milk", "Milk"}, {"Romaine Lettuce", "Romaine lettuce"},
      {"Hot Chocolate", "Hot chocolate"}, {"Strawberries", "Strawberry"}, {"Blueberries", "Blueberry"},
      {"Bananas", "Banana"}, {"Carrots", "Carrot"}, {"Apples", "Apple"}, {"Avocados", "Avocado"},
      {"Red Onions", "Red onion"}, {"Roma Tomatoes", "Roma tomato"}, {"Flour Tortillas", "Flour tortilla"},
      {"Brioche Buns", "Brioche"}, {"Black Tea Bags", "Tea bag"}, {"Dark Chocolate Chips", "Chocolate chip"},
  };
  return titles;
}

// Looks in the table of special names first and then in the list of names that only need lower
// case and hyphens: "Oat Milk" becomes "oat-milk". Nothing is returned for other names, which
// spares a request for a picture not known to exist.
std::optional<std::string> foodImageName(std::string_view name) {
  if (const auto found = foodImageNames().find(name); found != foodImageNames().end()) return std::string(found->second);
  for (const std::string_view own : kHyphenatedFoodImages) {
    if (own != name) continue;
    std::string picture;
    for (const char c : name) picture += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return picture;
  }
  return std::nullopt;
}

// The paths appended to a base begin with a slash, so a base configured with or without one gives
// the same address.
std::string withoutTrailingSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

DemoPhotoSources DemoPhotoSources::publicServices() {
  return DemoPhotoSources{.encyclopedia = "https://en.wikipedia.org",
                          .foodImages = "https://www.themealdb.com/images",
                          .mediaFiles = "https://commons.wikimedia.org",
                          .avatars = "https://i.pravatar.cc"};
}

// A variable that is set replaces the default even when it is empty, and an empty base switches
// that source off in the fetcher.
DemoPhotoSources DemoPhotoSources::fromEnvironment(DemoPhotoSources defaults) {
  const auto take = [](const char* variable, std::string& into) {
    if (const char* value = std::getenv(variable)) into = value;
  };
  take("TARVEX_DEMO_PHOTOS_ENCYCLOPEDIA", defaults.encyclopedia);
  take("TARVEX_DEMO_PHOTOS_FOOD", defaults.foodImages);
  take("TARVEX_DEMO_PHOTOS_MEDIA", defaults.mediaFiles);
  take("TARVEX_DEMO_PHOTOS_AVATARS", defaults.avatars);
  return defaults;
}

// A name without an entry in the table serves as its own title.
std::string demoArticleTitle(std::string_view catalogueName) {
  if (const auto found = articleTitles().find(catalogueName); found != articleTitles().end())
    return std::string(found->second);
  return std::string(catalogueName);
}

// Encodes byte by byte, keeping letters, digits and the four marks tested below. A blank becomes
// %20, the bar between titles %7C, and a letter of two UTF-8 bytes such as è becomes %C3%A8.
std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A plain char may be negative, which isalnum does not accept and which would break the index
    // into the hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

DemoPhotoFetcher::DemoPhotoFetcher(DemoPhotoSources sources, DemoHttpGet get)
    : sources_(std::move(sources)), get_(std::move(get)) {}

// Makes one request and turns each kind of failure into an empty result, so callers can go on to
// their next source. It also keeps the count of failures that decides when the fetcher gives up.
Task<std::optional<Bytes>> DemoPhotoFetcher::tryGet(std::optional<std::string> url) {
  if (!url) co_return std::nullopt;
  DemoHttpAnswer answer;
  try {
    auto getting = get_(*url);
    answer = co_await std::move(getting);
  } catch (const std::exception&) {
    // Only exceptions count, and the third without a picture in between stops the fetcher.
    // Requests running at the same time share the count, so the three need not come from one
    // caller.
    if (++failures_ >= 3) stopped_ = true;
    co_return std::nullopt;
  }
  // Another status or a body of 400 bytes or less is taken as no picture. It neither adds to the
  // failure count nor clears it.
  if (answer.status != 200 || answer.body.size() <= 400) co_return std::nullopt;
  failures_ = 0;
  co_return std::move(answer.body);
}

// Tries the food images, then the media file, then the article's lead image, and returns the first
// picture found. A source is passed over when it has no entry for the name or its base is empty.
// The stop flag is read only on entry, so a call under way still tries its remaining sources.
Task<std::optional<Bytes>> DemoPhotoFetcher::photo(std::string catalogueName) {
  if (stopped_) co_return std::nullopt;
  if (const auto picture = foodImageName(catalogueName); picture && !sources_.foodImages.empty()) {
    auto getting = tryGet(withoutTrailingSlash(sources_.foodImages) + "/ingredients_250x250/" + *picture + ".jpg");
    if (auto got = co_await std::move(getting)) co_return got;
  }
  if (const auto file = mediaFileNames().find(catalogueName);
      file != mediaFileNames().end() && !sources_.mediaFiles.empty()) {
    auto getting = tryGet(withoutTrailingSlash(sources_.mediaFiles) + "/wiki/Special:FilePath/" +
                          percentEncoded(file->second) + "?width=400");
    if (auto got = co_await std::move(getting)) co_return got;
  }
  // Filled by fetchLeadImages, which has to finish first or this last source finds nothing. The
  // stored value is a complete address and is used as it is.
  if (const auto lead = leadImages_.find(catalogueName); lead != leadImages_.end()) {
    auto getting = tryGet(lead->second);
    co_return co_await std::move(getting);
  }
  co_return std::nullopt;
}

Task<std::optional<Bytes>> DemoPhotoFetcher::avatar(int index) {
  if (stopped_ || sources_.avatars.empty()) co_return std::nullopt;
  // Maps any index onto 1 to 70: 0 gives 1, 69 gives 70, and 70 starts again at 1. Adding 70
  // before the second remainder keeps negative indexes in range, so -1 gives 70.
  const int number = ((index % 70) + 70) % 70 + 1;
  auto getting = tryGet(withoutTrailingSlash(sources_.avatars) + "/300?img=" + std::to_string(number));
  co_return co_await std::move(getting);
}

// Asks for the lead image addresses of up to 50 titles per request and files them by catalogue
// name. An exception or a status other than 200 ends the whole lookup, but addresses from earlier
// groups stay. These failures do not count towards stopping the fetcher.
Task<void> DemoPhotoFetcher::fetchLeadImages(std::vector<std::pair<std::string, std::string>> titlesByName) {
  if (sources_.encyclopedia.empty()) co_return;
  for (std::size_t start = 0; start < titlesByName.size(); start += 50) {
    const std::size_t end = std::min(start + 50, titlesByName.size());
    std::string titles;
    for (std::size_t i = start; i < end; ++i) titles += (i == start ? "" : "|") + titlesByName[i].second;
    std::map<std::string, std::string> renamed;
    std::map<std::string, std::string> thumbnails;
    try {
      auto getting = get_(withoutTrailingSlash(sources_.encyclopedia) +
                          "/w/api.php?action=query&format=json&formatversion=2&prop=pageimages&pithumbsize=400"
                          "&redirects=1&titles=" +
                          percentEncoded(titles));
      const DemoHttpAnswer answer = co_await std::move(getting);
      if (answer.status != 200) co_return;
      const nlohmann::json body = nlohmann::json::parse(answer.body.begin(), answer.body.end());
      const nlohmann::json query = body.value("query", nlohmann::json::object());
      // The answer lists pages under their final titles. Both kinds of renaming go into one map,
      // so a requested title can be followed to the title its page carries.
      for (const char* list : {"normalized", "redirects"}) {
        for (const nlohmann::json& item : query.value(list, nlohmann::json::array()))
          renamed[item.at("from").get<std::string>()] = item.at("to").get<std::string>();
      }
      // Pages without a thumbnail are left out, and their names end up without a lead image.
      for (const nlohmann::json& page : query.value("pages", nlohmann::json::array())) {
        if (page.contains("thumbnail"))
          thumbnails[page.at("title").get<std::string>()] = page.at("thumbnail").at("source").get<std::string>();
      }
    } catch (const std::exception&) {
      co_return;
    }
    for (std::size_t i = start; i < end; ++i) {
      std::string title = titlesByName[i].second;
      // A title may be normalised first and redirected afterwards, which takes two hops. The limit
      // of four ends the search if renamings form a circle.
      for (int hop = 0; hop < 4; ++hop) {
        const auto next = renamed.find(title);
        if (next == renamed.end()) break;
        title = next->second;
      }
      if (const auto lead = thumbnails.find(title); lead != thumbnails.end())
        leadImages_[titlesByName[i].first] = lead->second;
    }
  }
}

// Looks up the lead images, then fetches avatars and catalogue pictures in batches of 16 until the
// keys run out, the time budget is spent or the fetcher has stopped. Whatever has arrived by then
// is returned, so the result may be partial or empty.
Task<DemoPhotos> fetchDemoPhotos(DemoPhotoFetchOptions options) {
  DemoPhotoFetcher fetcher(options.sources, options.get);
  std::vector<std::pair<std::string, std::string>> titles;
  std::vector<std::string> keys;
  // Avatars stand at the front of the list, so a short budget costs catalogue pictures first.
  for (int i = 0; i < 10; ++i) keys.push_back("avatar:" + std::to_string(i));
  for (const IngredientRow& row : demoIngredients()) {
    titles.emplace_back(std::string(row.name), demoArticleTitle(row.name));
    keys.push_back("ing:" + std::string(row.name));
  }
  for (const ProductRow& row : demoProducts()) {
    titles.emplace_back(std::string(row.name), demoArticleTitle(row.name));
    keys.push_back("prod:" + std::string(row.name));
  }
  auto looking = fetcher.fetchLeadImages(std::move(titles));
  co_await std::move(looking);

  // The clock starts after the lead image lookup, so that time is not charged to the budget.
  const Clock::TimePoint started = options.clock->now();
  DemoPhotos photos;
  for (std::size_t start = 0; start < keys.size(); start += 16) {
    // Checked between batches only; a batch already started runs to its end, even past the budget.
    if (fetcher.stopped() || options.clock->now() - started >= options.budget) break;
    const std::size_t end = std::min(start + 16, keys.size());
    // Sized in full before any task starts, because each task holds a reference to its own slot
    // and growing the vector would break those references.
    std::vector<std::optional<Bytes>> results(end - start);
    AsyncScope batch;
    for (std::size_t i = start; i < end; ++i) {
      // The lambda captures nothing and takes its values as parameters: these live in the
      // coroutine, while captures would be gone with the temporary lambda. The key is copied for
      // the same reason.
      batch.spawn([](DemoPhotoFetcher& from, std::string key, std::optional<Bytes>& into) -> Task<void> {
        if (key.starts_with("avatar:")) {
          // "avatar:" has seven characters, so "avatar:3" leaves "3".
          auto getting = from.avatar(std::stoi(key.substr(7)));
          into = co_await std::move(getting);
        } else {
          auto getting = from.photo(key.substr(key.find(':') + 1));
          into = co_await std::move(getting);
        }
      }(fetcher, keys[i], results[i - start]));
    }
    // The tasks write into results and use the fetcher, so all of them must have finished before
    // the slots are read or go out of scope.
    auto joining = batch.join();
    co_await std::move(joining);
    // Collected in key order, not in the order of arrival, so the result does not depend on which
    // request was faster.
    for (std::size_t i = start; i < end; ++i) {
      std::optional<Bytes>& got = results[i - start];
      if (!got) continue;
      // Avatars close up over gaps: if number 1 failed, number 2 takes its place in the list.
      // Catalogue pictures keep their full key, prefix included, and a missing one is simply
      // absent.
      if (keys[i].starts_with("avatar:")) photos.avatars.push_back(std::move(*got));
      else photos.images[keys[i]] = std::move(*got);
    }
  }
  co_return photos;
}

}  // namespace tarvex::demo
