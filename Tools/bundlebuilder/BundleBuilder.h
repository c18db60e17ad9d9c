#pragma once
// Builds uncompressed asset bundles ("VeltoRaw") from content records, the same generic way the
// Data folder is built: every content file becomes one serialized file of the bundle, named by the
// content file's name without ".records", in the order given. The first file holds the bundle's
// AssetBundle object (local id 1 or 2) as an ordinary record.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Tools/contentbuilder/ContentBuilder.h"

struct BundleContentText
{
    // The serialized file's name inside the bundle ("CAB-level", ...).
    std::string fileName;
    std::string text;
    // How messages name the content.
    std::string displayPath;
};

// The bundle's bytes. False, with the messages appended, when any content is bad or a file name
// is not one a bundle may carry. The processors are the content builder's (AddProcessor).
bool BuildAssetBundle(const std::vector<BundleContentText>& files, std::vector<uint8_t>& bundle,
                      std::vector<std::string>& errors, std::vector<std::string>& warnings,
                      const std::vector<ContentProcessor>& processors = std::vector<ContentProcessor>());

// Each input is a content file or a folder, whose ".records" files are taken in name order. The
// bundle is written to `outputPath` through a temporary name; nothing is written on failure.
bool BuildAssetBundleFile(const std::vector<core::string>& inputs, const core::string& outputPath,
                          std::vector<std::string>& errors, std::vector<std::string>& warnings,
                          const std::vector<ContentProcessor>& processors = std::vector<ContentProcessor>());
