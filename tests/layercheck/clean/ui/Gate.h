#pragma once

#include "ui/kinds/Kind.h"
#include "ui/other/Other.h"
