// Single fields of a fixed-layout record: text (A), integer (I) and real (F)
// fields of a given width, right-justified, asterisks when a value does not fit.
// Each call appends exactly `w` characters to `out` (a bare A field: the text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

// While on, a negative value whose printed digits are all zero keeps its sign
// ("-0.000"); off at program start.
void set_sign_zero(bool on);

void render_text(std::string& out, std::string_view text, int w);  // w < 0: bare a
void render_int(std::string& out, int32_t v, int w);
// A real field of width w with d decimals.
void render_real(std::string& out, double x, int w, int d);
// The reference rendering from the 23 significant digits of the exact value;
// render_real takes a faster road where it can and must agree with it.
void render_real_exact(std::string& out, double x, int w, int d);

}  // namespace kestrin
