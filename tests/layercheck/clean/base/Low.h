#pragma once

#include "base/Other.h"

#include <vector>
