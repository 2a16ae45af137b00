#pragma once
// The program's picture-file and raster routines.
#include "picture/io/loading.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"
