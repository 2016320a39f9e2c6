#pragma once
// Channels, files and the end of the process: the ground floor of the record
// layer. Every line the system reads or writes, and every way the process
// ends, passes through here.

#include <cstddef>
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

// The longest record read or written on a channel, 2^20 characters, far
// above any record of the system: reading a longer one is fatal, so that an
// input without line ends cannot take all memory.
inline constexpr std::size_t record_limit = std::size_t{1} << 20;

// What a file is opened for.
//   read_write  reading and writing, falling back to reading only, then to
//               writing only when that is refused; a missing file is created
//               and an existing one keeps its contents until the first write
//   read        reading only: a missing file is fatal and no write reaches it
//   write       writing only: a missing file is created, an existing one is
//               emptied at once
enum class file_access { read_write, read, write };

// Opens a file on a channel, positioned at its start.
//   Given:  u       channel (1 to 99, not 0, 5 or 6) and statement position
//           path    fixed-length text; its trailing blanks are not part of the name
//           access  what the file is opened for (above)
//   A file written through read_write is emptied from the current position
//   at its first write. A file opened for writing that is the same file as
//   one open on another channel, under whatever name, is fatal before
//   anything of it changes. Fatal (exit 2) with the operating system's
//   reason when the file cannot be opened, and for a directory.
void open_channel(unit u, std::string_view path, file_access access = file_access::read_write);

// Writes out what is pending and releases the channel; a channel that is not
// open is left alone. Fatal (exit 2) when the file cannot be written out.
void close_channel(unit u);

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
// still a record. A record longer than record_limit is fatal (exit 2).
int read_record(unit u, std::string_view& record);

// Writes one record and its line terminator on a channel. A write of
// standard output, of the error stream or of a file that fails is fatal
// (exit 2); when the error stream itself fails, the status alone says it.
void write_record(unit u, std::string_view record);

// Ends the process after "STOP " and the whole termination text on the error
// stream; exit status 0. All open files and standard output are written out
// first: when that fails, the fatal error of the failing channel ends the
// process in place of the termination text. Exit status 2 when the error
// stream cannot take the text.
[[noreturn]] void stop(std::string_view text,
                       std::source_location where = std::source_location::current());

// Ends the process with exit status 2 after two lines on the error stream:
// the position of the failing statement and the run-time error label
// followed by the reason. For a malformed format text, pass the text and the
// 0-based column where reading it failed: a third and fourth line show up to
// 80 characters of it and a caret under that column.
[[noreturn]] void fatal_error(unit u, std::string_view reason);
[[noreturn]] void fatal_format_error(unit u, std::string_view reason, std::string_view format,
                                     std::size_t column);

// Readies the process; the program calls it first, before any other routine.
// A closed standard descriptor 0, 1 or 2 is taken by a stand-in, so that no
// file opened later takes its place: standard input then reads as at its end
// and a write to standard output or to the error stream fails. SIGINT,
// SIGTERM and SIGHUP, unless the process was started with them ignored,
// write out every record written so far to the open files and then end the
// process as the signal does by default.
void start_process();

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
