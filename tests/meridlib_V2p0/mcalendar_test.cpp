#include <gtest/gtest.h>

#include "mcalendar.hpp"
