#include "numeric.hpp"
