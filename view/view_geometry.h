#pragma once

#include "input/picture.h"

// Both picture views: 465 x 65 outside, a 2 px sunken border, 461 x 61 inside.
constexpr int kViewBorder = 2;
constexpr Size kViewOuterSize{465, 65};
constexpr Size kViewInterior{461, 61};
