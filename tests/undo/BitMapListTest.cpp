/*
 * Includes the bitmap list header and holds one test that always passes.
 */
#include "undo/BitMapList.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { SUCCEED(); }
