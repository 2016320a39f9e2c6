#include "dialogue.hpp"
