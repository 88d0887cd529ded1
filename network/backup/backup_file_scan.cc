// SPDX-License-Identifier: MIT
#include "network/backup/backup_file_scan.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <string_view>
#include <vector>

#include "network/backup/backup_text_buffer.h"

namespace tarvex {
namespace backup_scan {
namespace {

// Where the reader is in the file's object.
enum class Place {
  top,      // the file's object itself, between its members
  tables,   // the "tables" object, between its members
  table,    // a table's list, between its rows
  row,      // inside a row being built
  avatars,  // the "avatars" object, between its members
  skipped,  // inside a value that is not read
};

// Receives the parser's events and turns them into a BackupScan. Each container opened adds one
// entry to places_ and each one closed removes it, so the last entry tells what the next event
// means. An event that returns false ends the parse.
class ScanHandler : public nlohmann::json_sax<Json> {
 public:
  ScanHandler(BackupTextBuffer& text, const BackupReadLimits& limits, const BackupScanChecks& checks)
      : text_(text), limits_(limits), checks_(checks) {
    // Set before the first event, so that even the file's first token is held to the limit for a
    // value.
    text_.limitTo(limits_.maxValueBytes);
  }

  BackupScan& result() { return scan_; }
  bool stoppedByItself() const { return stopped_; }

  bool null() override { return scalar(Json(nullptr)); }
  bool boolean(bool value) override { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
  bool string(string_t& value) override { return scalar(Json(std::move(value))); }
  // JSON text has no binary values; the interface demands the method all the same.
  bool binary(binary_t&) override { return scalar(Json(nullptr)); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    advanceLimit();
    switch (place()) {
      case Place::top:
        member_ = name;
        break;
      case Place::tables:
        tableKey_ = name;
        // A refusal does not end the parse by itself: the table's list still arrives, and open
        // skips it because scan_.refused is set.
        if (!checks_.isTableKey(name)) refuse("\"tables\" holds an unknown table \"" + name + "\"");
        break;
      case Place::avatars:
      case Place::row:
        member_ = name;
        break;
      default:
        break;
    }
    return !stopped_;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The reader's text quotes the token, which may be as long as a value.
    constexpr std::size_t kLoggedLength = 200;
    if (!scan_.unreadable) {
      scan_.unreadable = "the text is not JSON: " + std::string(std::string_view(e.what()).substr(0, kLoggedLength));
    }
    return false;
  }

 private:
  // An empty stack also answers top, which is the state before the file's object opens. That is
  // why scalar and open look at depth_ to tell the root value from a member.
  Place place() const { return places_.empty() ? Place::top : places_.back(); }

  void advanceLimit() {
    // Each event moves the limit on from what has been consumed, so it bounds a single token and
    // not the file. Inside a row the row's end caps it: for a row begun at 100 MiB with the
    // default limits that end is 148 MiB, so at 140 MiB the limit is 148 and not 156.
    std::size_t limit = text_.consumed() + limits_.maxValueBytes;
    if (place() == Place::row) limit = std::min(limit, rowEnd_);
    text_.limitTo(limit);
  }

  void refuse(std::string reason) {
    if (!scan_.refused) scan_.refused = std::move(reason);
    stopOnceDecided();
  }

  // A refused file reads on only for the versions, which decide its message.
  void stopOnceDecided() {
    // In the files encode writes, both versions come before the tables, so the first refused row
    // stops the reading at once. If a version is missing or null, the reading goes on to the end.
    if (scan_.refused && !scan_.formatVersion.is_null() && !scan_.schemaVersion.is_null()) stopped_ = true;
  }

  bool countRowValue() {
    // The row object itself counts as one, so a maximum of 10,000 leaves room for 9,999 values
    // inside it. Passing it makes the text unreadable, which judge reports before anything else.
    if (++rowValues_ > limits_.maxRowValues) {
      scan_.unreadable = "a row holds more values than a backup row has";
      return false;
    }
    return true;
  }

  // A value inside the row being built, a container's start included.
  Json* placeInRow(Json value) {
    // The last entry is the innermost open container. The pointers stay valid because a parent
    // gains no further element until its open child has closed and left the stack. A repeated key
    // in an object overwrites the earlier value.
    Json* parent = rowStack_.back();
    if (parent->is_object()) {
      Json& slot = (*parent)[member_];
      slot = std::move(value);
      return &slot;
    }
    parent->push_back(std::move(value));
    return &parent->back();
  }

  bool scalar(Json value) {
    advanceLimit();
    switch (place()) {
      case Place::top:
        if (depth_ == 0) {
          scan_.unreadable = "the JSON value is not an object";
          return false;
        }
        topMember(std::move(value));
        break;
      case Place::tables:
        refuse("\"" + tableKey_ + "\" is not a list");
        break;
      case Place::table:
        refuse("a row of \"" + tableKey_ + "\" is not an object");
        break;
      case Place::row:
        if (!countRowValue()) return false;
        placeInRow(std::move(value));
        break;
      case Place::avatars:
        checkAvatar(value);
        break;
      default:
        break;
    }
    return !stopped_;
  }

  void topMember(Json value) {
    if (member_ == "formatVersion") scan_.formatVersion = std::move(value);
    if (member_ == "schemaVersion") scan_.schemaVersion = std::move(value);
    if (member_ == "tables") {
      // Set although the value is wrong, so judge gives the refusal below as the reason and not
      // that the tables are missing.
      scan_.hasTables = true;
      refuse("\"tables\" is not an object");
    }
    // Needed here as well as in refuse, because a version may arrive after the refusal and be the
    // last thing waited for.
    stopOnceDecided();
  }

  bool open(Json container) {
    advanceLimit();
    const bool object = container.is_object();
    ++depth_;
    switch (place()) {
      case Place::top:
        if (depth_ == 1) {
          if (!object) {
            scan_.unreadable = "the JSON value is not an object";
            return false;
          }
          places_.push_back(Place::top);
          break;
        }
        if (member_ == "tables") {
          scan_.hasTables = true;
          if (object) {
            places_.push_back(Place::tables);
            break;
          }
          refuse("\"tables\" is not an object");
        } else if (member_ == "formatVersion" || member_ == "schemaVersion") {
          // The empty object marks the version as present but not an integer. What the container
          // holds is skipped.
          topMember(Json::object());
        } else if (member_ == "avatars" && object) {
          places_.push_back(Place::avatars);
          break;
        }
        places_.push_back(Place::skipped);
        break;
      case Place::tables:
        if (object) refuse("\"" + tableKey_ + "\" is not a list");
        // Once anything is refused, an unknown table's key included, the list is skipped so that
        // its rows are not built in memory.
        places_.push_back(object || scan_.refused ? Place::skipped : Place::table);
        break;
      case Place::table:
        if (!object) refuse("a row of \"" + tableKey_ + "\" is not an object");
        if (!object || scan_.refused) {
          places_.push_back(Place::skipped);
          break;
        }
        row_ = Json::object();
        // Starts the stack again with the row alone; containers inside it are added above it as
        // they open.
        rowStack_.assign(1, &row_);
        rowValues_ = 1;
        rowEnd_ = text_.consumed() + limits_.maxRowBytes;
        places_.push_back(Place::row);
        break;
      case Place::row:
        if (!countRowValue()) return false;
        // The empty container is placed in its parent first, and later events fill it there
        // through the pointer.
        rowStack_.push_back(placeInRow(std::move(container)));
        places_.push_back(Place::row);
        break;
      case Place::avatars:
        checkAvatar(container);
        places_.push_back(Place::skipped);
        break;
      default:
        places_.push_back(Place::skipped);
        break;
    }
    return !stopped_;
  }

  bool close() {
    advanceLimit();
    const Place closing = places_.back();
    places_.pop_back();
    --depth_;
    if (closing == Place::row) {
      rowStack_.pop_back();
      // Nested containers are marked as row too, so only an empty stack means the whole row has
      // ended. For {"id":"a","lines":[{}]} the first two closings leave entries, and the third
      // hands the row to the check.
      if (rowStack_.empty()) finishRow();
    }
    return !stopped_;
  }

  void finishRow() {
    // Once a file is refused its other rows are no longer checked.
    if (!scan_.refused) {
      try {
        checks_.row(tableKey_, row_);
      } catch (const std::exception& e) {
        refuse(e.what());
      }
    }
    // Lets the row go whether or not it was checked, so one row at most is held.
    row_ = nullptr;
  }

  void checkAvatar(const Json& picture) {
    if (scan_.refused) return;
    try {
      checks_.avatar(member_, picture);
    } catch (const std::exception& e) {
      refuse(e.what());
    }
  }

  BackupTextBuffer& text_;
  const BackupReadLimits& limits_;
  const BackupScanChecks& checks_;
  BackupScan scan_;
  std::vector<Place> places_;
  int depth_ = 0;
  std::string member_;
  std::string tableKey_;
  Json row_;
  std::vector<Json*> rowStack_;
  std::size_t rowValues_ = 0;
  std::size_t rowEnd_ = 0;
  bool stopped_ = false;
};

}  // namespace
}  // namespace backup_scan

BackupScan scanBackupText(const Bytes& bytes, const BackupReadLimits& limits, const BackupScanChecks& checks) {
  BackupTextBuffer text(bytes, limits.maxTextBytes);
  std::istream in(&text);
  backup_scan::ScanHandler handler(text, limits, checks);
  bool whole = false;
  std::optional<std::string> ended;
  try {
    // Strict parsing also makes anything but white space after the object an error.
    whole = Json::sax_parse(in, &handler, Json::input_format_t::json, /*strict=*/true);
  } catch (const BackupTextEnded& e) {
    ended = e.what();
  }
  BackupScan scan = std::move(handler.result());
  if (ended) {
    // The buffer's own reason replaces any other.
    scan.unreadable = std::move(ended);
  } else if (!whole && !handler.stoppedByItself() && !scan.unreadable) {
    // A false result without a deliberate stop or a recorded reason still has to mark the text
    // unreadable, or judge would go by half a scan.
    scan.unreadable = "the text is not JSON";
  }
  return scan;
}

}  // namespace tarvex
