// The image of a drill file, kxd's second stage for one: every hole a flash of a round
// aperture of its tool's size, every slot (G85, or a routed path with the tool down) a
// stroke of it, handed to the next stage as the reader gives them. Two tools of one
// size are one aperture, its sources both tools.
//
// The next stage is any type with `void take(const ImageObject&)`.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "importer/image/image_object.h"
#include "importer/image/image_record.h"
#include "importer/reading/drill_reader.h"

// The shape of a round aperture `diameter` tenths of a mil across, entered in the table
// when new, with `tool` (above 0) among its sources.
int drillShape(ImageRecord& record, double diameter, int tool);

// The holes and slots of `reader`, to its end or M30, into `next`; fills the record's
// shapes and what the file tells. A hole or slot without a tool, or of a tool without a
// size, is a fault (passed over under --lenient). Throws ImportError at the first fault
// that cannot be passed over.
template <class Next>
void drawDrillFile(DrillReader& reader, ImageRecord& record, Diagnostics& diagnostics, Next& next) {
    record.facts.drill = true;
    bool first = true;
    int shape = -1;
    int tool = 0;
    std::map<std::pair<double, int>, int> shapes;  // by size and tool
    DrillCommand command;
    ImageObject object;
    while (reader.next(command, diagnostics)) {
        switch (command.kind) {
            case DrillCommandKind::kToolSelection: {
                tool = command.tool;
                shape = -1;
                if (command.diameter <= 0) break;
                const std::pair<double, int> key(command.diameter, tool);
                auto found = shapes.find(key);
                if (found == shapes.end())
                    found = shapes.emplace(key, drillShape(record, command.diameter, tool)).first;
                shape = found->second;
                break;
            }
            case DrillCommandKind::kHole:
            case DrillCommandKind::kSlot: {
                const bool hole = command.kind == DrillCommandKind::kHole;
                if (shape < 0) {
                    const std::string what = hole ? "a hole" : "a slot";
                    passOver(diagnostics, command.place, "",
                             tool == 0 ? "drill without tool" : "drill tool without size",
                             tool == 0
                                 ? what + " with no tool in the spindle (none taken up, or T0)"
                                 : what + " of T" + std::to_string(tool) +
                                       ", which has no size (T" + std::to_string(tool) + "C...)");
                    break;
                }
                if (first) {
                    record.facts.units = reader.unitsText();
                    record.facts.format = reader.formatText();
                    first = false;
                }
                object.kind = hole ? ObjectKind::kFlash : ObjectKind::kLine;
                object.shape = shape;
                object.to = {command.to.x, command.to.y};
                object.from = hole ? object.to : Point{command.from.x, command.from.y};
                object.centre = object.to;
                object.place = command.place;
                next.take(object);
                break;
            }
            case DrillCommandKind::kEnd:
                break;
        }
    }
    if (first) {
        record.facts.units = reader.unitsText();
        record.facts.format = reader.formatText();
    }
}
