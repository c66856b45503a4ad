#pragma once
#include "installer/middle/part.h"
