#include <gtest/gtest.h>

#include "wtervok.hpp"
