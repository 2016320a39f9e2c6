#pragma once

namespace gainantlib {}  // namespace gainantlib
