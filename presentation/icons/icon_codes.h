// SPDX-License-Identifier: MIT
#pragma once
// Code points of the bundled icon font "MaterialIcons" that the shell and the
// shared components draw. Stored icon codes (areas, taxes, categories, payment
// methods) are code points of the same font; the glyphs below that no stored
// code uses sit in plane 16's private-use area, clear of every stored code.

namespace tarvex::IconCodes {

inline constexpr int info = 57593;
inline constexpr int checkCircle = 57468;
inline constexpr int warning = 57747;
inline constexpr int error = 57463;
inline constexpr int close = 57778;
inline constexpr int copy = 57502;
inline constexpr int mail = 57615;

inline constexpr int chevronLeft = 0x100000;
inline constexpr int add = 0x100001;
inline constexpr int refresh = 0x100002;
inline constexpr int errorOutline = 0x100003;
inline constexpr int infoOutline = 0x100004;
inline constexpr int visibility = 0x100005;
inline constexpr int visibilityOff = 0x100006;
inline constexpr int removeCircleOutline = 0x100007;
inline constexpr int addCircleOutline = 0x100008;
inline constexpr int arrowBack = 0x100009;
inline constexpr int deleteOutline = 0x10000A;
inline constexpr int helpOutline = 0x10000B;
inline constexpr int mailOutline = 0x10000C;
inline constexpr int dns = 0x10000D;          // a server
inline constexpr int pointOfSale = 0x10000E;  // a till
inline constexpr int arrowForward = 0x10000F;
inline constexpr int wifi = 0x100060;            // Material "wifi"
inline constexpr int wifiOff = 0x100061;         // Material "wifi_off"
inline constexpr int wifiFind = 0x100062;        // Material "wifi_find" (searching)
inline constexpr int link = 0x100064;            // Material "link"
inline constexpr int cloudOff = 0x100065;        // Material "cloud_off"
inline constexpr int qrCode = 0x100066;          // Material "qr_code"
inline constexpr int playArrow = 0x100067;       // Material "play_arrow"
inline constexpr int stop = 0x100068;            // Material "stop"
inline constexpr int settings = 0x100069;        // Material "settings"
inline constexpr int devices = 0x10006A;         // Material "devices"
inline constexpr int smartphone = 0x10006B;      // Material "smartphone"
inline constexpr int sync = 0x10006C;            // Material "sync"
inline constexpr int verifiedUser = 0x10006D;    // Material "verified_user" (a certificate)
inline constexpr int addPhoto = 0x1000A0;        // Material "add_photo_alternate"
inline constexpr int brokenImage = 0x1000A1;     // Material "broken_image"
inline constexpr int star = 0xF01D4;             // Material "star" (also a stored icon code)

// Icons that product categories take from their names (ProductCategoryIcon)
// and that the icon table lacks; a category editor may store them.
inline constexpr int localDrink = 0x100090;      // Material "local_drink"
inline constexpr int coffee = 0x100091;          // Material "coffee"
inline constexpr int setMeal = 0x100092;         // Material "set_meal"
inline constexpr int freeBreakfast = 0x100093;   // Material "free_breakfast"
inline constexpr int tapas = 0x100094;           // Material "tapas"
inline constexpr int arrowUpward = 0x1000B0;     // Material "arrow_upward" (ascending sort)
inline constexpr int arrowDownward = 0x1000B1;   // Material "arrow_downward" (descending sort)
inline constexpr int tableChart = 0x1000B2;      // Material "table_chart" (a spreadsheet)
inline constexpr int pictureAsPdf = 0x1000B3;    // Material "picture_as_pdf"
inline constexpr int upload = 0x1000D1;          // Material "upload"
inline constexpr int backupRestore = 0x1000D2;   // Material "settings_backup_restore"
inline constexpr int merge = 0x1000D3;           // Material "merge"
inline constexpr int deleteSweep = 0x1000D4;     // Material "delete_sweep"
inline constexpr int syncProblem = 0x1000D5;     // Material "sync_problem"
inline constexpr int deleteForever = 0x1000D6;   // Material "delete_forever"
inline constexpr int swapVert = 0x1000E0;        // Material "swap_vert" (up and down arrows)
inline constexpr int moneyOff = 0x1000E1;        // Material "money_off"
inline constexpr int dragIndicator = 0x1000F0;   // Material "drag_indicator" (a handle to drag by)
// The kitchen-order board, card and history.
inline constexpr int dashboard = 0x100140;       // Material "dashboard"
inline constexpr int hourglassEmpty = 0x100141;  // Material "hourglass_empty"
inline constexpr int soupKitchen = 0x100142;     // Material "soup_kitchen" (a kitchen pot)
inline constexpr int taskAlt = 0x100143;         // Material "task_alt" (a task done)
inline constexpr int block = 0x100144;           // Material "block" (a blocked sign)
inline constexpr int cancel = 0x100145;          // Material "cancel" (a cross in a circle)
inline constexpr int tune = 0x100146;            // Material "tune" (filter sliders)
inline constexpr int expandLess = 0x100147;      // Material "expand_less"
inline constexpr int stickyNote = 0x100148;      // Material "sticky_note_2" (a note)
inline constexpr int menuBook = 0x100149;        // Material "menu_book" (a recipe)
inline constexpr int filterListOff = 0x10014A;   // Material "filter_list_off" (clear filters)
inline constexpr int receipt = 0x10014B;         // Material "receipt"
// The product search and its category navigator.
inline constexpr int apps = 0x100120;            // Material "apps" (every category)
inline constexpr int labelOff = 0x100121;        // Material "label_off" (no category)
inline constexpr int searchOff = 0x100122;       // Material "search_off" (nothing found)

// Glyphs the stored icon table already holds.
inline constexpr int person = 0xF27B;
inline constexpr int personOutline = 0xE497;
inline constexpr int people = 0xF26C;
inline constexpr int search = 0xF34B;
inline constexpr int edit = 0xF00D;
inline constexpr int remove = 0xEFAA;
inline constexpr int camera = 0xEF23;
inline constexpr int tiles = 0xF0D7;
inline constexpr int lock = 0xF197;
inline constexpr int save = 0xF334;
inline constexpr int check = 0xEF49;
inline constexpr int minus = 0xF2FE;             // Material "remove"
inline constexpr int plus = 0xEE47;              // Material "add"
inline constexpr int zoomOutMap = 0xF079;        // Material "zoom_out_map" (expand to fit)
inline constexpr int fullscreen = 0xF0B9;        // Material "fullscreen" (fit to the screen)
inline constexpr int currencyExchange = 0xF05D6; // Material "currency_exchange"
inline constexpr int palette = 0xF24F;
inline constexpr int localBar = 0xF174;
inline constexpr int bakeryDining = 0xEEB9;
inline constexpr int cake = 0xEF0F;
inline constexpr int localPizza = 0xF188;
inline constexpr int fastfood = 0xF049;
inline constexpr int eco = 0xF005;
inline constexpr int outdoorGrill = 0xF248;
inline constexpr int icecream = 0xF11D;
inline constexpr int spa = 0xF3BB;
inline constexpr int childCare = 0xEF4F;
inline constexpr int localOffer = 0xF184;
inline constexpr int restaurant = 0xF316;
inline constexpr int category = 0xEF37;
inline constexpr int sell = 0xF353;
inline constexpr int print = 0xF2CE;
inline constexpr int download = 0xF05B;   // Material "file_download"
inline constexpr int dateRange = 0xEFA5;
inline constexpr int inventory = 0xF134;      // Material "inventory_2" (a box)
inline constexpr int trendingDown = 0xF460;
inline constexpr int undo = 0xF46F;
inline constexpr int shoppingCart = 0xF37F;
inline constexpr int barChart = 0xEEBC;
inline constexpr int receiptLong = 0xF2F0;
inline constexpr int schedule = 0xF339;       // a clock
inline constexpr int history = 0xF102;
inline constexpr int list = 0xF16D;
inline constexpr int work = 0xF4D5;           // a briefcase
inline constexpr int localShipping = 0xF18E;  // a delivery truck
inline constexpr int place = 0xF2AC;          // a place pin
inline constexpr int repeat = 0xF305;
inline constexpr int creditCard = 0xEF8F;
inline constexpr int attachMoney = 0xEEA2;    // a dollar sign
inline constexpr int description = 0xEFAE;    // a document
inline constexpr int qrCodeScanner = 0xF2DA;  // Material "qr_code_scanner" (scan a code)

// The cart panel.
inline constexpr int shoppingBag = 0xEF4A;
inline constexpr int discount = 0xF06A3;
inline constexpr int percent = 0xF063F;
inline constexpr int noteAdd = 0xF055;
inline constexpr int restaurantMenu = 0x100160;  // Material "restaurant_menu"
inline constexpr int personAdd = 0x100161;       // Material "person_add"
inline constexpr int personSearch = 0x100162;    // Material "person_search"
inline constexpr int editNote = 0x100163;        // Material "edit_note"
inline constexpr int notes = 0x100164;           // Material "notes"

// The configuration screens and the audit log (glyphs of the stored icon table).
inline constexpr int login = 0xF198;
inline constexpr int logout = 0xF199;
inline constexpr int fileUpload = 0xF05D;
inline constexpr int map = 0xF1AE;
inline constexpr int factCheck = 0xF045;
inline constexpr int payment = 0xF266;        // Material "payments"
inline constexpr int groups = 0xF0DB;
inline constexpr int phone = 0xF290;
inline constexpr int email = 0xF018;
inline constexpr int pause = 0xF262;
inline constexpr int power = 0xF2C5;
inline constexpr int calendarToday = 0xEF11;
inline constexpr int event = 0xF02F;
inline constexpr int labelTag = 0xF184;       // Material "local_offer" (an id's tag)
inline constexpr int southWest = 0x100165;       // Material "south_west" (a stock entry)
inline constexpr int northEast = 0x100166;       // Material "north_east" (a stock exit)
inline constexpr int lockOpen = 0x100167;        // Material "lock_open" (a turn opened)
inline constexpr int lockClock = 0x100168;       // Material "lock_clock" (a turn closed)

}  // namespace tarvex::IconCodes
