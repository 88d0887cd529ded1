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

}  // namespace tarvex::IconCodes
