// The tool's two output channels, the console and ligands.dat: every record is
// laid out once (record_layout.h) and handed to one channel or both, through
// 8192-byte buffers, with the fatal report when the system refuses a write.
#pragma once

#include <initializer_list>
#include <string_view>

#include "textio/record_layout.h"

namespace kestrin {

class LineReader;

enum class Dest { console, report };

inline constexpr std::string_view report_name = "ligands.dat";
// Channel numbers, quoted only by the fatal report's location line.
inline constexpr int report_unit = 66;
inline constexpr int console_unit = 6;

// Back to the state at program start; the console goes to `console_fd`,
// or nowhere when it is negative. `pipe_signal`: a write to a closed pipe
// would have killed the process (SIGPIPE at its default), so a lost console
// ends the run silently and the program entry raises that signal (see
// finish_output).
void reset_writer(int console_fd = 1, bool pipe_signal = false);

void write_record(Dest dest, int loc, std::string_view descriptor, std::initializer_list<Item> items);
// The same record to the report and then to the console, rendered once.
void write_record_both(int report_loc, int console_loc, std::string_view descriptor,
                       std::initializer_list<Item> items);
// The text behind one blank, as its own console line.
void write_free_line(int loc, std::string_view text);

// Opens ligands.dat for writing, created when missing; its old content goes
// only when the first record arrives. Every failure is fatal, among them
// ligands.dat being the file `structure_file` reads.
void open_report(int loc, const LineReader& structure_file);
void close_report(int loc);
// "STOP " and the text on standard error, unbuffered.
void write_stop_text(std::string_view text);
// Bytes for standard error, unbuffered; a refusal is only remembered.
void write_error_stream(std::string_view bytes);
// Writes out both buffers and closes the report. Returns 2 when a write was
// refused (the fatal report is then on standard error), else `status`.
// A console whose reader went away (a closed pipe) is not such a refusal
// at once: it takes no more lines and the run goes on, so that ligands.dat
// is complete; only here does the run end as that pipe would have ended it,
// with the fatal report on the console write, or, with `pipe_signal`,
// silently with status 2 for the program entry to raise SIGPIPE.
int finish_output(int status);
// Whether a closed pipe refused the console or standard error this run.
bool pipe_lost();

}  // namespace kestrin
