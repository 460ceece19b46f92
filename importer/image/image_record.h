// What is kept of an image while its objects stream past: the shapes they use, each
// object naming its shape by index, and what the file tells about itself. The
// interpreter fills it; the painting stage enters its paint aperture among the shapes;
// the writer and the lists read it.
#pragma once

#include <string>

#include "importer/image/aperture_shape.h"

// What the file tells about itself, for the flat file's header and the lists.
struct SourceFacts {
    std::string units = "inch";  // as the first object found them
    std::string format;
    std::string fileFunction;  // the value of TF.FileFunction, when given
    bool negativeImage = false;
    bool drill = false;  // an Excellon drill file: its shapes' sources are its tools
    long regions = 0;
    long clearObjects = 0;
};

struct ImageRecord {
    ShapeTable shapes;
    SourceFacts facts;
};
