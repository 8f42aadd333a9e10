#pragma once

#include "../kinds/Kind.h"
