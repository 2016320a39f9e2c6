#include "gainant.hpp"
