#pragma once

#include "ui/kinds/Kind.h"
