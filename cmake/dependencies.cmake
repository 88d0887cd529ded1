# Every system library the project links, found once and exposed as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf pango pangocairo)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 gtk+-unix-print-3.0 x11)
pkg_check_modules(GTKMM REQUIRED IMPORTED_TARGET gtkmm-3.0)
# The bundled fonts are added to fontconfig for the process, and Pango told.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig pangoft2)
find_package(nlohmann_json 3.10 REQUIRED)

# Opened by the features that use them when first needed
# (core/platform/system_library.h), not linked: their headers only.
foreach(opened LIBARCHIVE XLSXWRITER QRENCODE SOUP)
  add_library(${opened}::headers INTERFACE IMPORTED)
  set_target_properties(${opened}::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${${opened}_INCLUDE_DIRS}")
endforeach()

# CUPS's headers only: the printing plug-in opens libcups when it first prints.
find_path(CUPS_INCLUDE_DIR cups/cups.h REQUIRED)
add_library(Cups::headers INTERFACE IMPORTED)
set_target_properties(Cups::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CUPS_INCLUDE_DIR})

if(TARVEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The screen tests' screen reader, a client of the accessibility bus.
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
endif()
if(TARVEX_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
