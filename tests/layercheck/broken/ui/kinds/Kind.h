#pragma once

#include "ui/Core.h"
#include "ui/other/Other.h"
