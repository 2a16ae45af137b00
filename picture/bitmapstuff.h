#pragma once
// The program's picture-file and raster routines.
#include "loading.h"
#include "raster.h"
#include "saving.h"
