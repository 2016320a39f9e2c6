#include <gtest/gtest.h>

#include "calendar.hpp"
