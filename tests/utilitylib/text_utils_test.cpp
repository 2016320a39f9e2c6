#include <gtest/gtest.h>

#include "text_utils.hpp"
