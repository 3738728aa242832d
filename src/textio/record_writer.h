// Fixed-layout records: every line the tool prints is assembled here from a
// layout descriptor such as "(3f12.6,f9.3,2x,a2,f9.3,i5)" and a list of items.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kestrin {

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

enum class Dest { console, report };

inline constexpr std::string_view report_name = "ligands.dat";
inline constexpr int report_unit = 66;
inline constexpr int console_unit = 6;

// Back to the state at program start; the console goes to `console_fd`.
void reset_writer(int console_fd = 1);
// While on, a negative value whose printed digits are all zero keeps its sign.
void set_sign_zero(bool on);

// Appends the record's line or lines, each ended by a line feed.
void format_record(std::string& out, std::string_view descriptor, std::span<const Item> items);

void write_record(Dest dest, int loc, std::string_view descriptor, std::initializer_list<Item> items);
// The same record to the report and then to the console, rendered once.
void write_record_both(int report_loc, int console_loc, std::string_view descriptor,
                       std::initializer_list<Item> items);
void write_free_line(int loc, std::string_view text);

void open_report(int loc);
void close_report(int loc);
void write_stop_text(std::string_view text);
// Writes out both buffers and closes the report. Returns 2 when a write was
// refused (the fatal report is then on standard error), else `status`.
int finish_output(int status);

// Single fields, appended to `out`.
void render_text(std::string& out, std::string_view text, int w);  // w < 0: bare a
void render_int(std::string& out, int32_t v, int w);
void render_real(std::string& out, double x, int w, int d);
// The reference rendering from the 23 significant digits of the exact value;
// render_real takes a faster road where it can and must agree with it.
void render_real_exact(std::string& out, double x, int w, int d);

}  // namespace kestrin
