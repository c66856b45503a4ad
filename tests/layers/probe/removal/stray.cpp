#include "installer/driver/setup.h"
