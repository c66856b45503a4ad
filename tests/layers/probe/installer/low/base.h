#pragma once
#include "installer/high/top.h"
