#pragma once
// Channels, files and the end of the process: the ground floor of the record
// layer. Every line the system reads or writes, and every way the process
// ends, passes through here.

#include <iosfwd>
#include <source_location>
#include <string>
#include <string_view>

namespace utilitylib {

// Channels that are always open and never opened or closed by the system.
inline constexpr int stdin_channel = 5;
inline constexpr int stdout_channel = 6;
inline constexpr int stderr_channel = 0;
// The channel number a text record is named by in fatal error messages.
inline constexpr int internal_unit = -1;

// A channel named by a statement, together with the place of that statement
// in the source, so that a fatal error can name the failing statement.
// Converts implicitly from the channel number at the call site.
struct unit {
  int number;
  std::source_location where;
  unit(int n, std::source_location w = std::source_location::current())  // NOLINT: implicit
      : number(n), where(w) {}
};

// How a read reacts to a failure.
//   none          every failure is fatal (exit status 2)
//   status        the caller gets 0, a negative value at end of file,
//                 a positive value for any other failure
//   end_branch    end of file comes back as a negative value, the rest is fatal
//   error_branch  a failed conversion comes back as a positive value, end of
//                 file is fatal
enum class read_handling { none, status, end_branch, error_branch };

// Status values of a read.
inline constexpr int read_ok = 0;
inline constexpr int read_end_of_file = -1;

// Opens a file on a channel for reading and writing, positioned at its start.
//   Given:  u     channel (1 to 99, not 0, 5 or 6) and statement position
//           path  fixed-length text; its trailing blanks are not part of the name
//   A missing file is created empty; an existing file keeps its contents until
//   the first write, which empties it from the current position. When reading
//   and writing is refused the file is opened for reading only, then for
//   writing only. Fatal (exit 2) with the operating system's reason otherwise.
void open_channel(unit u, std::string_view path);

// Writes out what is pending and releases the channel; a channel that is not
// open is left alone.
void close_channel(int channel);

// Positions an input file at the start of the record read last, so that the
// next read reads it again; at the start of the file nothing moves.
void step_back(int channel);

// True when the file system has an entry (file or directory) for the path
// without its trailing blanks, a link counting as its target; a path of more
// than 258 characters, or holding a NUL, is missing.
bool file_exists(std::string_view path);

// Reads the next record (a line without its terminator) of a channel.
//   Returned:  record   valid until the next read on any channel
//   Result:    read_ok, or read_end_of_file when no record is left.
// LF, CR LF and a lone CR end a record; a last line without terminator is
// still a record.
int read_record(unit u, std::string_view& record);

// Writes one record and its line terminator on a channel.
void write_record(unit u, std::string_view record);

// Ends the process after "STOP " and the whole termination text on the error
// stream; exit status 0. All open files are written out first.
[[noreturn]] void stop(std::string_view text);

// Ends the process with exit status 2 after two lines on the error stream:
// the position of the failing statement and the run-time error label
// followed by the reason. For a malformed format text, pass the text and the
// 0-based column where reading it failed: a third and fourth line show up to
// 80 characters of it and a caret under that column.
[[noreturn]] void fatal_error(unit u, std::string_view reason);
[[noreturn]] void fatal_format_error(unit u, std::string_view reason, std::string_view format,
                                     std::size_t column);

// The local date and time of the system clock.
void system_clock(int& year, int& month, int& day, int& hour, int& minute, int& second);

// Console binding, for tests: standard input, standard output and the error
// stream read from and write to the given streams (null restores the
// process's own). With throw_on_end set, stop and fatal_error throw
// process_end instead of ending the process, after writing their lines.
struct process_end {
  int status;
};
void bind_console(std::istream* in, std::ostream* out, std::ostream* err);
void set_throw_on_end(bool on);

// Closes every file channel and writes out the console; called by stop and
// fatal_error, and usable by tests between cases.
void close_all_channels();

}  // namespace utilitylib
