// The layout of one record: a descriptor such as "(3f12.6,f9.3,2x,a2,f9.3,i5)"
// applied to a list of items, giving the record's line or lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrin {

// One value of a record; its kind must suit the field that meets it.
struct Item {
  enum class Kind : uint8_t { text, integer, real };
  Kind kind;
  std::string_view text{};
  int32_t i = 0;
  double d = 0.0;

  Item(std::string_view t) : kind(Kind::text), text(t) {}
  Item(const char* t) : kind(Kind::text), text(t) {}
  Item(const std::string& t) : kind(Kind::text), text(t) {}
  Item(int32_t v) : kind(Kind::integer), i(v) {}
  Item(double v) : kind(Kind::real), d(v) {}
};

// Appends the record's line or lines, each ended by a line feed. Items that
// outlast the descriptor start a new line from its first element; the record
// ends at the first data field that finds no item. Parsed descriptors are kept
// for reuse, keyed by their text.
void format_record(std::string& out, std::string_view descriptor, std::span<const Item> items);

}  // namespace kestrin
