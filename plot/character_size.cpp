/*
 * Compares a code with a fixed table of five commands and sends the one that matches.
 */
#include "plot/character_size.h"

#include <array>

namespace {

struct SizeRow {
    float code;
    const char* command;
};
constexpr std::array kCharacterSizes{
    SizeRow{50, "SI0.282,0.212;"}, SizeRow{51, "SI0.705,0.530;"}, SizeRow{52, "SI1.410,1.060;"},
    SizeRow{53, "SI2.115,1.590;"}, SizeRow{54, "SI2.820,2.120;"},
};

}  // namespace

void setCharacterSize(KpxContext& context, float code) {
    for (const SizeRow& row : kCharacterSizes) {
        // Whole codes are exact in a float, so plain equality is enough.
        if (row.code == code) sendCommand(context.link, row.command);
    }
}
