#include "channels.hpp"
