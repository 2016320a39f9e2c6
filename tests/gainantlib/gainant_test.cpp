#include <gtest/gtest.h>

#include "gainant.hpp"
