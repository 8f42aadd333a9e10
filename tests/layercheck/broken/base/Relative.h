#pragma once

#include "../ui/Core.h"
