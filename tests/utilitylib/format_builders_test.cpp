#include <gtest/gtest.h>

#include "format_builders.hpp"
