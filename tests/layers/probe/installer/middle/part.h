#pragma once
#include "installer/low/base.h"
