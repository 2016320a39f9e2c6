#pragma once

namespace meridlib {}  // namespace meridlib
