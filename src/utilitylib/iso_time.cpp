#include "iso_time.hpp"
