#include "wtervok.hpp"
