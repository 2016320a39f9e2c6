#include "formatted.hpp"
