// The area an aperture macro exposes: its evaluated primitives, each placed by its own
// rotation about the macro's origin, taken in order: a primitive of exposure on adds
// to what the ones before it exposed, one of exposure off removes from it.
#pragma once

#include <vector>

#include "importer/image/aperture_macro.h"
#include "importer/painting/area.h"
#include "importer/painting/area_drawing.h"

// The macro's area about its origin under `orientation` (the aperture's mirror, turn and
// scale), in area units. AreaRangeError beyond kAreaLimit.
Area macroArea(const std::vector<MacroPrimitive>& primitives, const PlaneMap& orientation);

// One primitive's own area under `orientation`, whatever its exposure.
Area primitiveArea(const MacroPrimitive& primitive, const PlaneMap& orientation);
