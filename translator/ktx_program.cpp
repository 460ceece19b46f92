#include "translator/ktx_program.h"

#include "screens/title_box.h"
#include "translator/aperture_search.h"
#include "translator/layer_form.h"
#include "translator/pcb_file.h"
#include "translator/shape_table.h"

void runKtx(KtxContext& context) {
    Screen& screen = context.console.screen;
    context.foundDcodes.fill(0);
    editLayerFiles(context);
    drawTitleBox(screen, kKtxBanner);
    searchApertures(context);
    drawTitleBox(screen, kKtxBanner);
    if (!editDcodeShapes(context, context.foundCount)) return;
    translateLayers(context);
    clearScreen(screen);
}
