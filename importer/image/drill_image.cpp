/*
 * Enters each size as a fresh one-value circle definition, then has shapeOf give the shape of that
 * last entry, unturned, for the tool.
 */
#include "importer/image/drill_image.h"

int drillShape(ImageRecord& record, double diameter, int tool) {
    ShapeTable& table = record.shapes;
    ApertureDefinition definition;
    definition.kind = Template::kCircle;
    definition.name = "C";
    definition.values = {diameter};
    definition.unitScale = 1;
    table.definitions.push_back(std::move(definition));
    return shapeOf(table, static_cast<int>(table.definitions.size()) - 1, Orientation{}, tool);
}
