#include "text_utils.hpp"
