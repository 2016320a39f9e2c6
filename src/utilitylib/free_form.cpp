#include "free_form.hpp"
