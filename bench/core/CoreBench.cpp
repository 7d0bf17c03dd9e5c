#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
