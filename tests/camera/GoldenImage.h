#pragma once
// The camera tests' golden images: each channel within 2 of the stored PNG (rows bottom first, as
// GL reads them). VELTO_UPDATE_GOLDEN=1 rewrites the image from the runs that write it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tools/drawdemo/DrawDemoScene.h"

inline void ExpectMatchesGolden(const std::string& path, const std::vector<uint8_t>& image, int width,
                                int height, bool writesGolden = true)
{
    const char* update = std::getenv("VELTO_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1" && writesGolden)
    {
        ASSERT_TRUE(WriteRGBAPng(path, image, width, height));
        return;
    }
    std::vector<uint8_t> golden;
    int goldenWidth = 0, goldenHeight = 0;
    ASSERT_TRUE(ReadRGBAPng(path, golden, goldenWidth, goldenHeight))
        << path << " (VELTO_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(width, goldenWidth);
    ASSERT_EQ(height, goldenHeight);
    ASSERT_EQ(golden.size(), image.size());
    int differing = 0;
    for (size_t i = 0; i < image.size(); ++i)
        differing += std::abs(int(image[i]) - int(golden[i])) > 2;
    EXPECT_EQ(0, differing) << "channel values off by more than 2 against " << path;
}
