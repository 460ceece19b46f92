// "kpx.inf", the driver's settings: the serial port, the plotter's scale spans, the
// site title the editor shows, and the calibration of the 19 aperture classes. kpx
// only reads it.
#pragma once

#include <string>

#include "platform/text_items.h"
#include "plot/kpx_tables.h"

inline const std::string kSettingsFileName = "kpx.inf";

// Reads the 137 items: serialPort, scaleSpanX, scaleSpanY, siteTitle (a text item),
// then columns 1..7 of classes 1..19. What follows is not read. Throws FatalError
// when the file cannot be read, holds fewer items, or a number beyond the float range.
Settings loadSettings(const std::string& name);

// The same from items already open; the reports name reader.name.
Settings readSettings(TextItemReader& reader);
