/*
 * Fills the layer form's start from a parsed board job. Layers are taken in job order, each
 * function text is turned into a slot number, and the first layer of a slot claims it for good.
 * File names are resolved against the job file's path, while the divisor is the same for every
 * job.
 */
#include "translator/board_job_form.h"

#include <charconv>
#include <cstddef>

namespace {

constexpr std::string_view kPcbEnding = ".pcb";

bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

int slotOfFunction(std::string_view function) {
    if (function == kTopCopper) return 1;
    if (function == kBottomCopper) return kPadSlot;
    if (function == kTopOverlay) return 7;
    if (function == kBottomOverlay) return 8;
    // The length test comes first, so the separator and at least one character after it exist
    // before they are read.
    if (function.size() > kInnerCopper.size() + 1 && function.starts_with(kInnerCopper) &&
        function[kInnerCopper.size()] == ' ') {
        const std::string_view digits = function.substr(kInnerCopper.size() + 1);
        int inner = 0;
        // The whole rest must be a number: "2x" stops before the x and gives 0, while "4" gives
        // slot 5.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), inner);
        // Four inner layers have a row; a fifth and below have none.
        if (error == std::errc() && end == digits.data() + digits.size() && inner >= 1 &&
            inner <= 4)
            return 1 + inner;
    }
    return 0;
}

LayerFormStart layerFormFromJob(const BoardJob& job, const std::string& jobFile) {
    LayerFormStart start;
    if (!job.name.empty()) {
        const std::string pcbFile = endsWith(job.name, kPcbEnding) ? job.name : job.name + ".pcb";
        start.outputFileName = fromBoardJob(jobFile, pcbFile);
    }
    std::array<bool, kLayerSlots + 1> filled{};
    for (const BoardLayer& layer : job.layers) {
        const int slot = slotOfFunction(layer.function);
        if (slot == 0 || filled[static_cast<std::size_t>(slot)]) continue;
        // Marked even when the layer names no file, so a later layer of the same function cannot
        // take the slot.
        filled[static_cast<std::size_t>(slot)] = true;
        if (!layer.translateFile.empty())
            start.fileNames[static_cast<std::size_t>(slot)] =
                fromBoardJob(jobFile, layer.translateFile);
    }
    // kxd writes its files in tenths of a mil: divided by 10, the PCB file is in mils.
    start.divisor = "10";
    return start;
}
