#include "channels.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define TERVOK_HAVE_ISATTY 1
#endif

namespace utilitylib {
namespace {

#ifdef _WIN32
constexpr std::string_view file_terminator = "\r\n";
#else
constexpr std::string_view file_terminator = "\n";
#endif

constexpr std::size_t read_chunk = 1 << 16;
constexpr std::size_t write_chunk = 1 << 16;
constexpr int channel_limit = 100;

// One file open on a channel. Input is read in large chunks; the buffer
// always keeps the start of the record read last, so that a step back never
// needs the file again.
struct file_channel {
  std::string path;
  std::FILE* stream = nullptr;
  std::string in;                // buffered input bytes
  std::size_t in_offset = 0;     // file offset of in[0]
  std::size_t cursor = 0;        // next unread byte, index into in
  std::size_t last_start = 0;    // index into in of the record read last
  bool have_last = false;        // a record has been read since the open
  bool at_eof = false;           // the file has no bytes past the buffer
  bool written = false;          // written since the open
  std::string out;               // pending output bytes
};

struct console_state {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::string record;
  bool throw_on_end = false;
};

console_state& console() {
  static console_state c;
  return c;
}

std::array<std::unique_ptr<file_channel>, channel_limit>& channels() {
  static std::array<std::unique_ptr<file_channel>, channel_limit> table;
  return table;
}

std::istream& console_in() { return console().in ? *console().in : std::cin; }
std::ostream& console_out() { return console().out ? *console().out : std::cout; }
std::ostream& console_err() { return console().err ? *console().err : std::cerr; }

bool is_terminal(int fd) {
#ifdef TERVOK_HAVE_ISATTY
  return ::isatty(fd) != 0;
#else
  (void)fd;
  return false;
#endif
}

std::string trimmed_path(std::string_view path) {
  std::size_t n = path.size();
  while (n > 0 && path[n - 1] == ' ') --n;
  return std::string(path.substr(0, n));
}

// Ends the process, or hands the status to a test, once every line is out.
[[noreturn]] void end_process(int status) {
  close_all_channels();
  if (console().throw_on_end) throw process_end{status};
  std::exit(status);
}

std::string position_line(const unit& u) {
  std::string line = "At line " + std::to_string(u.where.line()) + " of file " +
                     u.where.file_name();
  if (u.number == internal_unit) {
    line += " (internal unit)";
  } else {
    line += " (unit = " + std::to_string(u.number) + ")";
  }
  return line;
}

file_channel* file_on(int number) {
  if (number < 0 || number >= channel_limit) return nullptr;
  return channels()[static_cast<std::size_t>(number)].get();
}

file_channel& open_file_on(const unit& u) {
  file_channel* f = file_on(u.number);
  if (f == nullptr) {
    fatal_error(u, "Unit " + std::to_string(u.number) + " is not connected");
  }
  return *f;
}

void flush_output(const unit& u, file_channel& f) {
  if (f.out.empty()) return;
  if (std::fwrite(f.out.data(), 1, f.out.size(), f.stream) != f.out.size()) {
    const int e = errno;
    f.out.clear();
    fatal_error(u, "Cannot write to file '" + f.path + "': " + std::strerror(e));
  }
  f.out.clear();
}

// Brings more bytes of the file into the buffer, dropping those before the
// record being read and the record read last.
//   Given:     record_start  index of the record being read
//   Returned:  more          false at the end of the file
//   Result:    the number of bytes dropped from the front; every index into
//              the buffer moves down by it.
std::size_t refill(const unit& u, file_channel& f, std::size_t record_start, bool& more) {
  more = false;
  if (f.at_eof) return 0;
  std::size_t keep = record_start;
  if (f.have_last && f.last_start < keep) keep = f.last_start;
  if (keep > 0) {
    f.in.erase(0, keep);
    f.in_offset += keep;
    f.cursor -= keep;
    if (f.have_last) f.last_start -= keep;
  }
  const std::size_t old = f.in.size();
  f.in.resize(old + read_chunk);
  const std::size_t got = std::fread(f.in.data() + old, 1, read_chunk, f.stream);
  f.in.resize(old + got);
  if (got < read_chunk) {
    if (std::ferror(f.stream)) {
      const int e = errno;
      fatal_error(u, "Cannot read from file '" + f.path + "': " + std::strerror(e));
    }
    f.at_eof = true;
  }
  more = got > 0;
  return keep;
}

// Moves the file to the position of the next unread byte, so that a write
// lands there or a read starts there again.
void sync_position(const unit& u, file_channel& f) {
  const std::size_t pos = f.in_offset + f.cursor;
  f.in.clear();
  f.in_offset = pos;
  f.cursor = 0;
  f.have_last = false;
  f.at_eof = false;
  if (std::fseek(f.stream, static_cast<long>(pos), SEEK_SET) != 0) {
    const int e = errno;
    fatal_error(u, "Cannot position file '" + f.path + "': " + std::strerror(e));
  }
}

// The index of the first LF or CR of in at or after i, in.size() when there
// is none.
std::size_t line_end(const std::string& in, std::size_t i) {
  const char* const from = in.data() + i;
  const std::size_t rest = in.size() - i;
  const auto offset = [from](const void* p) {
    return static_cast<std::size_t>(static_cast<const char*>(p) - from);
  };
  const void* const lf = std::memchr(from, '\n', rest);
  const std::size_t upto = lf == nullptr ? rest : offset(lf);
  const void* const cr = std::memchr(from, '\r', upto);
  return i + (cr == nullptr ? upto : offset(cr));
}

int read_file_record(const unit& u, file_channel& f, std::string_view& record) {
  if (f.written) {
    flush_output(u, f);
    std::fflush(f.stream);
  }
  std::size_t start = f.cursor;
  std::size_t i = start;
  bool more = true;
  while (true) {
    if (i == f.in.size()) {
      const std::size_t dropped = refill(u, f, start, more);
      start -= dropped;
      i -= dropped;
      if (!more) break;
      continue;
    }
    i = line_end(f.in, i);
    if (i < f.in.size()) break;
  }
  if (!more && i == start) return read_end_of_file;
  const std::size_t length = i - start;
  std::size_t next = i;
  if (more) {
    // A CR just before the LF belongs to the terminator, not to the record.
    const bool cr = f.in[i] == '\r';
    next = i + 1;
    if (cr && next == f.in.size()) {
      const std::size_t dropped = refill(u, f, start, more);
      start -= dropped;
      next -= dropped;
    }
    if (cr && next < f.in.size() && f.in[next] == '\n') ++next;
  }
  // A last line without its terminator is still a record.
  f.last_start = start;
  f.have_last = true;
  f.cursor = next;
  // The record stays in the buffer until the next read of this channel.
  record = std::string_view(f.in.data() + start, length);
  return read_ok;
}

int read_console_record(std::string_view& record) {
  std::istream& in = console_in();
  std::string& rec = console().record;
  rec.clear();
  // A prompt must be visible before its answer is read.
  console_out().flush();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) {
    in.clear();
    return read_end_of_file;
  }
  while (c != std::char_traits<char>::eof() && c != '\n' && c != '\r') {
    rec.push_back(static_cast<char>(c));
    c = in.get();
  }
  if (c == '\r' && in.peek() == '\n') in.get();
  if (c == std::char_traits<char>::eof()) in.clear();
  record = rec;
  return read_ok;
}

void write_console_record(std::ostream& os, int fd, std::string_view record) {
  os.write(record.data(), static_cast<std::streamsize>(record.size()));
  os.put('\n');
  if (console().out != nullptr || console().err != nullptr || is_terminal(fd)) os.flush();
}

}  // namespace

void open_channel(unit u, std::string_view path) {
  if (u.number < 0 || u.number >= channel_limit || u.number == stdin_channel ||
      u.number == stdout_channel) {
    fatal_error(u, "Bad unit number " + std::to_string(u.number) + " in OPEN statement");
  }
  close_channel(u.number);
  const std::string name = trimmed_path(path);
  // The system would open the path only up to a NUL: no file bears such a name.
  if (name.find('\0') != std::string::npos) {
    fatal_error(u, "Cannot open file '" + name + "': " + std::strerror(EINVAL));
  }
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    fatal_error(u, "Cannot open file '" + name + "': " + std::strerror(EISDIR));
  }
  std::FILE* stream = std::fopen(name.c_str(), "r+b");
  if (stream == nullptr && errno == ENOENT) stream = std::fopen(name.c_str(), "w+b");
  if (stream == nullptr) stream = std::fopen(name.c_str(), "rb");
  if (stream == nullptr) stream = std::fopen(name.c_str(), "wb");
  if (stream == nullptr) {
    const int e = errno;
    fatal_error(u, "Cannot open file '" + name + "': " + std::strerror(e));
  }
  auto f = std::make_unique<file_channel>();
  f->path = name;
  f->stream = stream;
  channels()[static_cast<std::size_t>(u.number)] = std::move(f);
}

void close_channel(int channel) {
  file_channel* f = file_on(channel);
  if (f == nullptr) return;
  const std::string path = f->path;
  const std::size_t pending = f->out.size();
  bool ok = pending == 0 || std::fwrite(f->out.data(), 1, pending, f->stream) == pending;
  ok = (std::fclose(f->stream) == 0) && ok;
  channels()[static_cast<std::size_t>(channel)].reset();
  if (!ok) {
    const int e = errno;
    fatal_error(unit(channel), "Cannot write to file '" + path + "': " + std::strerror(e));
  }
}

void step_back(int channel) {
  file_channel* f = file_on(channel);
  if (f == nullptr || !f->have_last) return;
  f->cursor = f->last_start;
  f->have_last = false;
}

bool file_exists(std::string_view path) {
  const std::string name = trimmed_path(path);
  // A NUL would cut the name given to the system: such a path names no file.
  if (name.empty() || name.size() > 258 || name.find('\0') != std::string::npos) return false;
  std::error_code ec;
  // A link counts as its target, so that a dangling one is missing rather
  // than opened, which would create a file where it points.
  const auto status = std::filesystem::status(name, ec);
  return !ec && std::filesystem::exists(status);
}

int read_record(unit u, std::string_view& record) {
  if (u.number == stdin_channel) return read_console_record(record);
  if (u.number == stdout_channel || u.number == stderr_channel) {
    fatal_error(u, "Cannot read from unit " + std::to_string(u.number));
  }
  return read_file_record(u, open_file_on(u), record);
}

void write_record(unit u, std::string_view record) {
  if (u.number == stdout_channel) {
    write_console_record(console_out(), 1, record);
    return;
  }
  if (u.number == stderr_channel) {
    write_console_record(console_err(), 2, record);
    return;
  }
  if (u.number == stdin_channel) fatal_error(u, "Cannot write to unit 5");
  file_channel& f = open_file_on(u);
  if (!f.written) {
    // The first write empties the file from the current position on.
    sync_position(u, f);
    std::error_code ec;
    std::filesystem::resize_file(f.path, f.in_offset, ec);
    if (ec) fatal_error(u, "Cannot write to file '" + f.path + "': " + ec.message());
    f.written = true;
  }
  f.out.append(record);
  f.out.append(file_terminator);
  if (f.out.size() >= write_chunk) flush_output(u, f);
}

void stop(std::string_view text) {
  std::ostream& err = console_err();
  err << "STOP ";
  err.write(text.data(), static_cast<std::streamsize>(text.size()));
  err << '\n';
  err.flush();
  end_process(0);
}

void fatal_error(unit u, std::string_view reason) {
  std::ostream& err = console_err();
  err << position_line(u) << '\n' << "Runtime error: " << reason << '\n';
  err.flush();
  end_process(2);
}

void fatal_format_error(unit u, std::string_view reason, std::string_view format,
                        std::size_t column) {
  std::ostream& err = console_err();
  const std::string_view shown = format.substr(0, std::min<std::size_t>(format.size(), 80));
  err << position_line(u) << '\n'
      << "Runtime error: " << reason << '\n'
      << shown << '\n'
      << std::string(std::min<std::size_t>(column, 80), ' ') << "^\n";
  err.flush();
  end_process(2);
}

void system_clock(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  year = t->tm_year + 1900;
  month = t->tm_mon + 1;
  day = t->tm_mday;
  hour = t->tm_hour;
  minute = t->tm_min;
  second = t->tm_sec;
}

void bind_console(std::istream* in, std::ostream* out, std::ostream* err) {
  console().in = in;
  console().out = out;
  console().err = err;
}

void set_throw_on_end(bool on) { console().throw_on_end = on; }

void close_all_channels() {
  // A failing close is reported once; the other files are still closed.
  for (int n = 0; n < channel_limit; ++n) {
    file_channel* f = file_on(n);
    if (f == nullptr) continue;
    if (!f->out.empty()) std::fwrite(f->out.data(), 1, f->out.size(), f->stream);
    std::fclose(f->stream);
    channels()[static_cast<std::size_t>(n)].reset();
  }
  console_out().flush();
  console_err().flush();
}

}  // namespace utilitylib
