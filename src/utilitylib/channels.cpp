#include "utilitylib/channels.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "utilitylib/fixed_text.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define TERVOK_HAVE_POSIX 1
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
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

// ---------------------------------------------------------------------------
// The operating system's files, by descriptor: no stdio buffer stands
// between the layer and a file, so that what the layer holds is all that is
// pending, and an interruption can write it out.

#ifdef _WIN32
int os_open(const char* name, int flags) {
  return ::_open(name, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long os_read(int fd, char* to, std::size_t n) { return ::_read(fd, to, static_cast<unsigned>(n)); }
long os_write(int fd, const char* from, std::size_t n) {
  return ::_write(fd, from, static_cast<unsigned>(n));
}
int os_close(int fd) { return ::_close(fd); }
bool os_seek(int fd, std::size_t pos) {
  return ::_lseeki64(fd, static_cast<long long>(pos), SEEK_SET) >= 0;
}
bool os_truncate(int fd, std::size_t size) {
  return ::_chsize_s(fd, static_cast<long long>(size)) == 0;
}
#else
int os_open(const char* name, int flags) { return ::open(name, flags, 0666); }
long os_read(int fd, char* to, std::size_t n) { return static_cast<long>(::read(fd, to, n)); }
long os_write(int fd, const char* from, std::size_t n) {
  return static_cast<long>(::write(fd, from, n));
}
int os_close(int fd) { return ::close(fd); }
bool os_seek(int fd, std::size_t pos) {
  return ::lseek(fd, static_cast<off_t>(pos), SEEK_SET) >= 0;
}
bool os_truncate(int fd, std::size_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}
#endif

// Writes all n bytes; false, with errno set, when the system refuses them.
// Only write() is called, so that an interruption can call it too.
bool write_all(int fd, const char* from, std::size_t n) {
  while (n > 0) {
    const long done = os_write(fd, from, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    from += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// What the system knows of an open file: what kind it is, and which file it
// is whatever name it was opened by.
struct file_identity {
  bool directory = false;
  bool regular = false;
  bool known = false;  // device and inode name the file
  unsigned long long device = 0;
  unsigned long long inode = 0;
};

file_identity identity_of(int fd) {
  file_identity id;
#ifdef _WIN32
  struct _stat64 st;
  if (::_fstat64(fd, &st) != 0) return id;
  id.directory = (st.st_mode & _S_IFDIR) != 0;
  id.regular = (st.st_mode & _S_IFREG) != 0;
#else
  struct stat st;
  if (::fstat(fd, &st) != 0) return id;
  id.directory = S_ISDIR(st.st_mode);
  id.regular = S_ISREG(st.st_mode);
  id.known = true;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
#endif
  return id;
}

bool same_file(const file_identity& a, const file_identity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// ---------------------------------------------------------------------------
// Interruptions. The three signals that end a run from outside are held
// while the channel table changes and while a file's buffer is written out,
// so that the handler only ever sees whole records, each written once.

#ifdef TERVOK_HAVE_POSIX
constexpr std::array<int, 3> interruptions = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruption_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : interruptions) sigaddset(&set, sig);
  return set;
}

class interruptions_held {
 public:
  interruptions_held() {
    const sigset_t set = interruption_set();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~interruptions_held() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  interruptions_held(const interruptions_held&) = delete;
  interruptions_held& operator=(const interruptions_held&) = delete;

 private:
  sigset_t before_;
};
#else
struct interruptions_held {
  interruptions_held() {}
};
#endif

// ---------------------------------------------------------------------------
// Channels

// One file open on a channel. Input is read in large chunks; the buffer
// always keeps the start of the record read last, so that a step back never
// needs the file again. Output goes into a buffer of fixed place and size;
// filled grows only once a whole record is in it, so that an interruption
// can write out [0, filled) at any moment.
struct file_channel {
  std::string path;
  int fd = -1;
  file_access access = file_access::read_write;
  file_identity id;
  std::string in;               // buffered input bytes
  std::size_t in_offset = 0;    // file offset of in[0]
  std::size_t cursor = 0;       // next unread byte, index into in
  std::size_t last_start = 0;   // index into in of the record read last
  bool have_last = false;       // a record has been read since the open
  bool at_eof = false;          // the file has no bytes past the buffer
  bool written = false;         // written since the open
  std::unique_ptr<char[]> out;  // write_chunk bytes of pending output
  std::atomic<std::size_t> filled{0};
};
static_assert(std::atomic<std::size_t>::is_always_lock_free,
              "the interruption handler reads the filled length without a lock");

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

// Constant-initialised, so that it exists before any code runs and the
// interruption handler can walk it at any moment.
std::array<std::unique_ptr<file_channel>, channel_limit> channel_table;

std::istream& console_in() { return console().in ? *console().in : std::cin; }
std::ostream& console_out() { return console().out ? *console().out : std::cout; }
std::ostream& console_err() { return console().err ? *console().err : std::cerr; }

bool is_terminal(int fd) {
#ifdef TERVOK_HAVE_POSIX
  return ::isatty(fd) != 0;
#else
  (void)fd;
  return false;
#endif
}

std::string trimmed_path(std::string_view path) {
  return std::string(path.substr(0, text_length(path)));
}

bool console_failed() { return console_out().fail() || console_err().fail(); }

// Ends the process, or hands the status to a test, once every line is out.
// A console that failed on the way makes the status 2.
[[noreturn]] void end_process(int status) {
  close_all_channels();
  if (console_failed()) status = 2;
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

std::string reason_of(int error) { return std::strerror(error); }

file_channel* file_on(int number) {
  if (number < 0 || number >= channel_limit) return nullptr;
  return channel_table[static_cast<std::size_t>(number)].get();
}

file_channel& open_file_on(const unit& u) {
  file_channel* f = file_on(u.number);
  if (f == nullptr) {
    fatal_error(u, "Unit " + std::to_string(u.number) + " is not connected");
  }
  return *f;
}

[[noreturn]] void write_failure(const unit& u, const file_channel& f, const std::string& why) {
  fatal_error(u, "Cannot write to file '" + f.path + "': " + why);
}

[[noreturn]] void read_failure(const unit& u, const file_channel& f, const std::string& why) {
  fatal_error(u, "Cannot read from file '" + f.path + "': " + why);
}

[[noreturn]] void record_too_long(const unit& u, const std::string& source) {
  fatal_error(u, "Cannot read from " + source + ": record longer than " +
                     std::to_string(record_limit) + " characters");
}

// Writes out the pending records of a file; false, with errno set, when the
// system refuses them. The buffer is empty afterwards either way.
bool write_out(file_channel& f) {
  const std::size_t n = f.filled.load(std::memory_order_relaxed);
  if (n == 0) return true;
  const interruptions_held held;
  const bool ok = write_all(f.fd, f.out.get(), n);
  const int e = errno;
  f.filled.store(0, std::memory_order_release);
  errno = e;
  return ok;
}

void flush_output(const unit& u, file_channel& f) {
  if (!write_out(f)) write_failure(u, f, reason_of(errno));
}

// Adds one record and its terminator to the pending output of a file. A
// record longer than the buffer goes to the file at once, whole.
void append_record(const unit& u, file_channel& f, std::string_view record) {
  const std::size_t need = record.size() + file_terminator.size();
  std::size_t n = f.filled.load(std::memory_order_relaxed);
  if (n + need > write_chunk) {
    flush_output(u, f);
    n = 0;
  }
  if (need > write_chunk) {
    const interruptions_held held;
    if (!write_all(f.fd, record.data(), record.size()) ||
        !write_all(f.fd, file_terminator.data(), file_terminator.size())) {
      write_failure(u, f, reason_of(errno));
    }
    return;
  }
  char* const to = f.out.get() + n;
  std::memcpy(to, record.data(), record.size());
  std::memcpy(to + record.size(), file_terminator.data(), file_terminator.size());
  f.filled.store(n + need, std::memory_order_release);
}

// Writes out and closes the file of a channel, which is free afterwards.
// Result: 0, or the system's error number of the first failure.
int release(int number) {
  file_channel* f = file_on(number);
  if (f == nullptr) return 0;
  const interruptions_held held;
  int error = write_out(*f) ? 0 : errno;
  if (os_close(f->fd) != 0 && error == 0) error = errno;
  channel_table[static_cast<std::size_t>(number)].reset();
  return error;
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
  long got = 0;
  do {
    got = os_read(f.fd, f.in.data() + old, read_chunk);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int e = errno;
    f.in.resize(old);
    read_failure(u, f, reason_of(e));
  }
  f.in.resize(old + static_cast<std::size_t>(got));
  // A pipe or a terminal may give fewer bytes than asked: only an empty
  // read is the end of the file.
  if (got == 0) f.at_eof = true;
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
  if (!os_seek(f.fd, pos)) {
    const int e = errno;
    fatal_error(u, "Cannot position file '" + f.path + "': " + reason_of(e));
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
  if (f.access == file_access::write) read_failure(u, f, "opened for writing only");
  if (f.written) flush_output(u, f);
  std::size_t start = f.cursor;
  std::size_t i = start;
  bool more = true;
  // The buffer never holds more than two records of the limit and a chunk.
  const auto check_length = [&] {
    if (i - start > record_limit) record_too_long(u, "file '" + f.path + "'");
  };
  while (true) {
    if (i == f.in.size()) {
      check_length();
      const std::size_t dropped = refill(u, f, start, more);
      start -= dropped;
      i -= dropped;
      if (!more) break;
      continue;
    }
    i = line_end(f.in, i);
    if (i < f.in.size()) break;
  }
  check_length();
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

// Ends the run when a console stream has failed, naming the stream; errno
// tells why when the failure came from the system.
void check_console(const unit& u, const std::ostream& os, std::string_view name) {
  if (!os.fail()) return;
  const int e = errno;
  std::string reason = "Cannot write to " + std::string(name);
  if (e != 0) reason += ": " + reason_of(e);
  fatal_error(u, reason);
}

void flush_console_out(const unit& u) {
  errno = 0;
  console_out().flush();
  check_console(unit(stdout_channel, u.where), console_out(), "standard output");
}

int read_console_record(const unit& u, std::string_view& record) {
  std::istream& in = console_in();
  std::string& rec = console().record;
  rec.clear();
  // A prompt must be visible before its answer is read.
  flush_console_out(u);
  int c = in.get();
  if (c == std::char_traits<char>::eof()) {
    in.clear();
    return read_end_of_file;
  }
  while (c != std::char_traits<char>::eof() && c != '\n' && c != '\r') {
    if (rec.size() == record_limit) record_too_long(u, "standard input");
    rec.push_back(static_cast<char>(c));
    c = in.get();
  }
  if (c == '\r' && in.peek() == '\n') in.get();
  if (c == std::char_traits<char>::eof()) in.clear();
  record = rec;
  return read_ok;
}

void write_console_record(const unit& u, std::ostream& os, int fd, std::string_view record,
                          std::string_view name) {
  errno = 0;
  os.write(record.data(), static_cast<std::streamsize>(record.size()));
  os.put('\n');
  if (console().out != nullptr || console().err != nullptr || is_terminal(fd)) os.flush();
  check_console(u, os, name);
}

// Opens the file for what it is wanted for; -1, with errno set, when the
// system refuses it.
int open_file(const std::string& name, file_access access) {
  switch (access) {
    case file_access::read:
      return os_open(name.c_str(), O_RDONLY);
    case file_access::write:
      return os_open(name.c_str(), O_WRONLY | O_CREAT);
    default:
      break;
  }
  int fd = os_open(name.c_str(), O_RDWR);
  if (fd < 0 && errno == ENOENT) fd = os_open(name.c_str(), O_RDWR | O_CREAT);
  if (fd < 0) fd = os_open(name.c_str(), O_RDONLY);
  if (fd < 0) fd = os_open(name.c_str(), O_WRONLY);
  return fd;
}

// The open channel that holds the same file, or -1.
int channel_of_file(const file_identity& id) {
  for (int n = 0; n < channel_limit; ++n) {
    const file_channel* f = file_on(n);
    if (f != nullptr && same_file(f->id, id)) return n;
  }
  return -1;
}

#ifdef TERVOK_HAVE_POSIX
// An interruption: every file gets the whole records written so far, then
// the signal ends the process as it would have without this handler. Only
// async-signal-safe calls.
extern "C" void write_out_and_end(int sig) {
  for (const auto& slot : channel_table) {
    const file_channel* f = slot.get();
    if (f == nullptr || !f->out) continue;
    write_all(f->fd, f->out.get(), f->filled.load(std::memory_order_acquire));
  }
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  ::sigaction(sig, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}
#endif

}  // namespace

void open_channel(unit u, std::string_view path, file_access access) {
  if (u.number < 0 || u.number >= channel_limit || u.number == stdin_channel ||
      u.number == stdout_channel) {
    fatal_error(u, "Bad unit number " + std::to_string(u.number) + " in OPEN statement");
  }
  close_channel(u);
  const std::string name = trimmed_path(path);
  // The system would open the path only up to a NUL: no file bears such a name.
  if (name.find('\0') != std::string::npos) {
    fatal_error(u, "Cannot open file '" + name + "': " + reason_of(EINVAL));
  }
  const int fd = open_file(name, access);
  if (fd < 0) {
    const int e = errno;
    fatal_error(u, "Cannot open file '" + name + "': " + reason_of(e));
  }
  auto f = std::make_unique<file_channel>();
  f->path = name;
  f->fd = fd;
  f->access = access;
  f->id = identity_of(fd);
  const auto refuse = [&](const std::string& reason) {
    os_close(fd);
    fatal_error(u, "Cannot open file '" + name + "': " + reason);
  };
  if (f->id.directory) refuse(reason_of(EISDIR));
  if (access == file_access::write) {
    // Emptying a file that is also open on another channel would destroy it
    // under the run, an input above all.
    const int other = channel_of_file(f->id);
    if (other >= 0) {
      refuse("it is the file '" + file_on(other)->path + "' open on unit " +
             std::to_string(other));
    }
    if (f->id.regular && !os_truncate(fd, 0)) refuse(reason_of(errno));
    f->written = true;
  }
  if (access != file_access::read) f->out = std::make_unique_for_overwrite<char[]>(write_chunk);
  const interruptions_held held;
  channel_table[static_cast<std::size_t>(u.number)] = std::move(f);
}

void close_channel(unit u) {
  file_channel* f = file_on(u.number);
  if (f == nullptr) return;
  const std::string path = f->path;
  const int error = release(u.number);
  if (error != 0) {
    fatal_error(u, "Cannot write to file '" + path + "': " + reason_of(error));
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
  if (u.number == stdin_channel) return read_console_record(u, record);
  if (u.number == stdout_channel || u.number == stderr_channel) {
    fatal_error(u, "Cannot read from unit " + std::to_string(u.number));
  }
  return read_file_record(u, open_file_on(u), record);
}

void write_record(unit u, std::string_view record) {
  if (u.number == stdout_channel) {
    write_console_record(u, console_out(), 1, record, "standard output");
    return;
  }
  if (u.number == stderr_channel) {
    write_console_record(u, console_err(), 2, record, "the error stream");
    return;
  }
  if (u.number == stdin_channel) fatal_error(u, "Cannot write to unit 5");
  file_channel& f = open_file_on(u);
  if (f.access == file_access::read) write_failure(u, f, "opened for reading only");
  if (!f.written) {
    // The first write empties the file from the current position on.
    sync_position(u, f);
    if (f.id.regular && !os_truncate(f.fd, f.in_offset)) write_failure(u, f, reason_of(errno));
    f.written = true;
  }
  append_record(u, f, record);
}

void stop(std::string_view text, std::source_location where) {
  // Files and standard output are written out before the termination text:
  // a failure of either ends the run in its place.
  for (int n = 0; n < channel_limit; ++n) close_channel(unit(n, where));
  flush_console_out(unit(stdout_channel, where));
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

void start_process() {
#ifdef TERVOK_HAVE_POSIX
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // /dev/null opened for reading: a read is at the end, a write fails.
    // Opened in turn, it takes the lowest closed descriptor, this one.
    if (os_open("/dev/null", O_RDONLY) != fd) std::_Exit(2);
  }
  const sigset_t set = interruption_set();
  for (const int sig : interruptions) {
    struct sigaction before {};
    // A signal the process was started with ignored (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = write_out_and_end;
    handler.sa_mask = set;
    handler.sa_flags = SA_RESTART;
    ::sigaction(sig, &handler, nullptr);
  }
#endif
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
  // A failing file is not reported here: the process ends on its way, and
  // the other files are still closed.
  for (int n = 0; n < channel_limit; ++n) release(n);
  console_out().flush();
  console_err().flush();
}

}  // namespace utilitylib
