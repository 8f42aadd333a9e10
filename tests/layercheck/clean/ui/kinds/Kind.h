#pragma once

#include "Kind2.h"
#include "ui/Core.h"
#include "ui/kinds/Kind2.h"
#include <ui/Core.h>
