// imagegen: draws the game's image sheets.
//   imagegen OUT_FOLDER
// writes OUT_FOLDER/NAME.png for every sheet, OUT_FOLDER/images.assets.records (the sheets as
// textures and sprites, which the content builder turns into Data/images.assets) and
// OUT_FOLDER/sheets.txt (every cell's place, key colour and sprite id).
#include <cstdio>
#include <string>

#include "Tools/imagegen/ImageSheets.h"
#include "Tools/ToolOutput.h"
#include "Tools/ToolUsage.h"

const char kUsage[] = "usage: imagegen OUT_FOLDER\n";

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    const std::string why = tool_usage::CheckPaths(argc, argv, 1, {"the output folder"}, 1);
    if (!why.empty())
        return tool_usage::Wrong(kUsage, why);
    const std::string folder = argv[1];
    const std::vector<imagegen::Sheet> sheets = imagegen::DrawSheets(imagegen::GameSheetPlans());
    for (const imagegen::Sheet& sheet : sheets)
    {
        std::string error;
        if (!imagegen::WritePng(sheet, folder + "/" + sheet.name + ".png", error))
        {
            std::fprintf(stderr, "imagegen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!tool_output::WriteFile("imagegen", folder + "/images.assets.records",
                                imagegen::SheetRecords(sheets)) ||
        !tool_output::WriteFile("imagegen", folder + "/sheets.txt", imagegen::SheetManifest(sheets)))
        return 1;
    return 0;
}
