#include <gtest/gtest.h>

#include "channels.hpp"
