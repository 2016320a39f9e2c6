#include <gtest/gtest.h>

#include "formatted.hpp"
