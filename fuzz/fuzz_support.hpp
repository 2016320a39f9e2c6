#pragma once
// What every fuzz target shares: the console bound to streams (input from the
// fuzzer's bytes, output dropped), the ends of the process turned into
// exceptions, a scratch file per process for inputs that the code under test
// reads by path, and the items of a statement drawn from the input.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"

namespace fuzz {

// Output that is dropped: what a target writes is never looked at, and long
// records must cost no memory beyond the record layer's own. A format text
// may rightly ask for billions of records ("(2000000000('x',/))"); such an
// input is not a fault, so an input's output ends after a budget of bytes by
// output_exhausted, thrown through the stream.
struct output_exhausted {};

class null_buffer : public std::streambuf {
 public:
  static constexpr std::streamsize budget = std::streamsize{1} << 24;
  void renew() { left_ = budget; }

 protected:
  int_type overflow(int_type c) override {
    spend(1);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    spend(n);
    return n;
  }

 private:
  void spend(std::streamsize n) {
    if (n > left_) throw output_exhausted{};
    left_ -= n;
  }
  std::streamsize left_ = budget;
};

// The console of the targets.
struct console_streams {
  std::istringstream in;
  null_buffer dropped;
  std::ostream out{&dropped};
  console_streams() {
    utilitylib::set_throw_on_end(true);
    // A failure of the buffer is passed on, not kept as a stream state.
    out.exceptions(std::ios::badbit);
  }
};

inline console_streams& streams() {
  static console_streams c;
  return c;
}

// The console of one input: standard input reads the given text, standard
// output and the error stream are dropped.
inline void bind_console(std::string_view input = {}) {
  console_streams& c = streams();
  c.in.clear();
  c.in.str(std::string(input));
  c.out.clear();
  c.dropped.renew();
  utilitylib::bind_console(&c.in, &c.out, &c.out);
}

// A file of the system's temporary directory that no other process uses,
// removed when the process ends.
struct scratch_file {
  std::string path;
  explicit scratch_file(std::string_view name) {
    const char* dir = std::getenv("TMPDIR");
    path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    path += "/tervok_fuzz_" + std::to_string(::getpid()) + "_" + std::string(name);
  }
  ~scratch_file() { std::remove(path.c_str()); }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;
};

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one statement; the stops and fatal errors of bad input are the
// expected outcome and end only that statement, as does a spent output.
template <class F>
void guarded(F f) {
  try {
    f();
  } catch (const utilitylib::process_end&) {
    utilitylib::close_all_channels();
  } catch (const output_exhausted&) {
    // The stream keeps its failure; the files are written out without it.
    streams().out.clear();
    utilitylib::close_all_channels();
  }
}

// The items of a statement, drawn from three header bytes of the input:
//   byte 0  bits 0-2  number of items (0 to 7)
//           bit 3     each item is an array of three elements
//           bits 4-6  declared length of a text element, 1 + 2 * value
//           bit 7     left to the target
//   bytes 1 and 2     two bits of kind per item: integer, real, double, text;
//                     the two bits left (byte 2, bits 6-7) are the target's
// Every value starts at zero and every text blank.
struct item_set {
  static constexpr std::size_t max_items = 7;
  static constexpr std::size_t max_count = 3;
  static constexpr std::size_t max_length = 15;
  std::array<std::int32_t, max_items * max_count> ints{};
  std::array<float, max_items * max_count> reals{};
  std::array<double, max_items * max_count> doubles{};
  std::array<char, max_items * max_count * max_length> texts{};
  std::vector<utilitylib::item> list;
  unsigned spare = 0;  // the two bits of byte 2 that no item takes

  static constexpr std::size_t header_size = 3;

  explicit item_set(std::span<const std::uint8_t> header) {
    texts.fill(' ');
    const std::size_t n = header[0] & 7u;
    const std::size_t count = (header[0] & 8u) != 0 ? max_count : 1;
    const std::size_t length = 1 + 2 * ((header[0] >> 4) & 7u);
    const unsigned kinds = header[1] | (static_cast<unsigned>(header[2]) << 8);
    spare = kinds >> (2 * max_items);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t slot = i * max_count;
      switch ((kinds >> (2 * i)) & 3u) {
        case 0:
          list.push_back({utilitylib::item_kind::integer, &ints[slot], count, 0});
          break;
        case 1:
          list.push_back({utilitylib::item_kind::real, &reals[slot], count, 0});
          break;
        case 2:
          list.push_back({utilitylib::item_kind::double_real, &doubles[slot], count, 0});
          break;
        default:
          list.push_back(
              {utilitylib::item_kind::text, &texts[slot * max_length], count, length});
          break;
      }
    }
  }
};

}  // namespace fuzz
