#include <gtest/gtest.h>

#include "free_form.hpp"
