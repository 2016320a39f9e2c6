// Free-form reads.
//   Input: three bytes describing the items (see item_set), then the text
//   read. Bit 7 of the first byte chooses whether the text is a file on a
//   channel or standard input. The items are read twice (the second
//   statement goes on from the record after the first one's), then written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "utilitylib/free_form.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < fuzz::item_set::header_size) return 0;
  fuzz::item_set items({data, fuzz::item_set::header_size});
  const bool from_file = (data[0] & 0x80u) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + fuzz::item_set::header_size,
                               size - fuzz::item_set::header_size);

  constexpr int channel = 11;
  fuzz::bind_console(from_file ? std::string_view{} : input);
  if (from_file) {
    static const fuzz::scratch_file file("free_form.txt");
    fuzz::write_file(file.path, input);
    fuzz::guarded(
        [&] { utilitylib::open_channel(channel, file.path, utilitylib::file_access::read); });
  }
  const int u = from_file ? channel : utilitylib::stdin_channel;
  for (int statement = 0; statement < 2; ++statement) {
    fuzz::guarded([&] { utilitylib::read_free_items(u, items.list); });
  }
  fuzz::guarded([&] { utilitylib::write_free_items(utilitylib::stdout_channel, items.list); });
  utilitylib::close_channel(channel);
  return 0;
}
