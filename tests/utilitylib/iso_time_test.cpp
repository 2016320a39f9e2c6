#include <gtest/gtest.h>

#include "iso_time.hpp"
