#include <gtest/gtest.h>

#include "numeric.hpp"
