#pragma once

namespace rwtervoklib {}  // namespace rwtervoklib
