// Small text helpers shared by the readers of kestrin-import.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin::crystalio {

// The lines of a text; a final line without its line feed counts, a
// carriage return before the line feed is dropped.
std::vector<std::string_view> split_lines(std::string_view text);

// The blank- or tab-separated words of a line.
std::vector<std::string_view> split_words(std::string_view line);

// A whole word as a finite double; false when it is not one.
bool read_number(std::string_view word, double& out);

// A whole word as a double, or an InputError "`what`: 'word' is not a number".
double number_or_error(std::string_view word, const std::string& what);

// A non-negative decimal integer that fits an int; false otherwise.
bool read_count(std::string_view word, int& out);

std::string lower(std::string_view s);

}  // namespace kestrin::crystalio
