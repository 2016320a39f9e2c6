#pragma once

namespace utilitylib {}  // namespace utilitylib
