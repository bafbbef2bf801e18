#pragma once
#include "low/Base.h"
#include <vector>
#include "other/NotALayer.h"
