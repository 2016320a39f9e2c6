#pragma once
// Free-form records: statements that name only a channel and their items,
// the layout following from the items' kinds.

#include <array>
#include <span>

#include "utilitylib/formatted.hpp"

namespace utilitylib {

void write_free_items(unit u, std::span<const item> items);
void read_free_items(unit u, std::span<const item> items);

// Writes exactly one record: a blank before every item except a text that
// directly follows a text; integers in 11 columns, single-precision reals in
// 14, double-precision reals in 23, texts at their whole declared length.
// No items writes an empty record.
template <class... T>
void write_free(unit u, const T&... items) {
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  write_free_items(u, list);
}

// Reads values separated by blanks, tabs, commas or record ends into the
// items, over as many records as they need, then skips the rest of the last
// record. A slash ends the statement and leaves the remaining items as they
// were; null values leave their item as it was; r*v repeats v. Every failure
// is fatal (exit 2), end of file included.
template <class... T>
void read_free(unit u, T&... items) {
  static_assert((detail::is_read_target<T> && ...), "read items must be variables");
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  read_free_items(u, list);
}

}  // namespace utilitylib
