#pragma once
// Items numbered from 1 kept in zero-based storage.

#include <concepts>
#include <cstddef>

namespace utilitylib {

// The slot of item k of a table whose items are numbered from 1: k - 1 as an
// index. An item number of 0 or below has no slot; it converts, as any
// negative value does, to an index beyond every table.
template <std::integral I>
constexpr std::size_t slot_of(I k) {
  return static_cast<std::size_t>(k - 1);
}

}  // namespace utilitylib
