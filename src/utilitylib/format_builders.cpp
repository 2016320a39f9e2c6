#include "format_builders.hpp"
