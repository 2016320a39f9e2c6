#include "mcalendar.hpp"
