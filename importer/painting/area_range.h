// The range of an Area's points. Clipper takes far larger numbers, but an arc of a
// radius beyond this would be chorded into more points than any film needs, so a
// coordinate farther out than a hundred thousand inches from the image's origin is
// taken for a fault of the file, not a place on the film.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

#include <polyclipping/clipper.hpp>

#include "importer/painting/area.h"
#include "importer/reading/import_diagnostics.h"

// Thrown by the functions that make Areas when a coordinate lies beyond kAreaLimit (or
// Clipper finds one out of its range). It is a plain runtime error without a place in
// the file: the caller, who knows the object's SourcePlace, turns it into an
// ImportError through `fail`.
struct AreaRangeError : std::runtime_error {
    explicit AreaRangeError(const std::string& what) : std::runtime_error(what) {}
};

// Hundredths of a mil: 10^8 mil, a hundred thousand inches.
inline constexpr double kAreaLimit = 1e10;

// `point` (tenths of a mil) in area units, or AreaRangeError.
inline ClipperLib::IntPoint checkedAreaPoint(Point point) {
    const double x = point.x * kAreaUnitsPerTenthMil;
    const double y = point.y * kAreaUnitsPerTenthMil;
    if (!(std::fabs(x) <= kAreaLimit) || !(std::fabs(y) <= kAreaLimit))
        throw AreaRangeError("a coordinate beyond a hundred thousand inches");
    return {static_cast<ClipperLib::cInt>(std::llround(x)),
            static_cast<ClipperLib::cInt>(std::llround(y))};
}

// Runs `work` on an object's polygons; a polygon out of range is the object's fault, as
// is an area too large to paint (the painting's own bounds), reported at `place`.
template <typename Work>
void onPolygons(const Diagnostics& diagnostics, SourcePlace place, Work&& work) {
    try {
        work();
    } catch (const AreaRangeError& error) {
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    } catch (const ClipperLib::clipperException& error) {
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    } catch (const ImportError&) {
        throw;  // the file's fault, reported where it was found
    } catch (const std::runtime_error& error) {
        // The painting's own bounds (too many hatch lines for one area).
        fail(diagnostics, place, "",
             std::string("an object that cannot be painted: ") + error.what());
    }
}
