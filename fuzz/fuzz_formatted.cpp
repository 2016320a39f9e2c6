// A format text and a record read and written through it.
//   Input: three bytes describing the items (see item_set), the format text
//   up to the first line feed, then the record text. Bit 7 of the first byte
//   chooses whether the record is read as a text variable or from standard
//   input (where it may span several records); the spare bits of the item
//   header choose the read handling.
// Each distinct format text stays parsed for the whole process, as the record
// layer keeps it; a fuzzing run of many minutes therefore grows by the formats
// it has tried (about 2 GB after 2.5 million), which a minute stays far below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzz::item_set::header_size) return 0;
  fuzz::item_set items({data, fuzz::item_set::header_size});
  const bool from_console = (data[0] & 0x80u) != 0;
  const auto handling = static_cast<utilitylib::read_handling>(items.spare);
  const std::string_view rest(reinterpret_cast<const char*>(data) + fuzz::item_set::header_size,
                              size - fuzz::item_set::header_size);
  const std::size_t eol = rest.find('\n');
  const std::string_view format = rest.substr(0, eol);
  const std::string_view record =
      eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);

  fuzz::bind_console(from_console ? record : std::string_view{});
  fuzz::guarded([&] {
    if (from_console) {
      utilitylib::read_formatted_items(utilitylib::stdin_channel, handling, format, items.list);
    } else {
      utilitylib::read_text_items(record, handling, format, items.list);
    }
  });
  // What was read is written back through the same format, into a text
  // variable and onto standard output.
  std::array<char, 120> text{};
  fuzz::guarded([&] { utilitylib::write_text_items(std::span<char>(text), format, items.list); });
  fuzz::guarded([&] {
    utilitylib::write_formatted_items(utilitylib::stdout_channel, format, items.list);
  });
  return 0;
}
