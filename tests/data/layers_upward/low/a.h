#pragma once
#include "high/b.h"
#include <unistd.h>
