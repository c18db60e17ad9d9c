/*
 * Packs text content files into one asset bundle, in memory or on disk. BuildAssetBundleFile
 * expands its inputs to a list of paths, reads them and hands the texts to BuildAssetBundle, which
 * checks the names, compiles all texts in one ContentBuilder and packs the serialized files. Order
 * is kept from the inputs to the bundle, which matters because the first file has a special role.
 * Messages are appended to the caller's lists, and the first stage that fails ends the build.
 */
#include "Tools/bundlebuilder/BundleBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/serialize/AssetBundleFile.h"
#include "Tools/contentbuilder/ContentBuilder.h"

namespace
{
// The text must be longer than the suffix: "a.records" matches ".records", but ".records" alone
// does not.
bool EndsWith(const core::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// Content files of one input, in name order for a folder.
bool CollectContentFiles(const core::string& input, std::vector<core::string>& paths,
                         std::vector<std::string>& errors)
{
    if (DirectoryExists(input))
    {
        FolderContents contents;
        if (!ListFolderContents(input, contents))
        {
            errors.push_back(std::string(input.c_str()) + ": the content folder can not be read");
            return false;
        }
        std::vector<core::string> found;
        for (const core::string& path : contents)
        {
            // The FileExists test drops subfolders whose names happen to end in the extension.
            if (EndsWith(path, kContentFileExtension) && FileExists(path))
                found.push_back(path);
        }
        if (found.empty())
        {
            errors.push_back(std::string(input.c_str()) + ": the content folder holds no .records file");
            return false;
        }
        // Sorting makes the result independent of the listing order. Only this folder's files are
        // sorted, so the input order stays: b.records followed by a folder with a and c gives b,
        // a, c.
        std::sort(found.begin(), found.end());
        paths.insert(paths.end(), found.begin(), found.end());
        return true;
    }
    if (!EndsWith(input, kContentFileExtension) || !FileExists(input))
    {
        errors.push_back(std::string(input.c_str()) + ": not a content file or folder");
        return false;
    }
    paths.push_back(input);
    return true;
}
} // namespace

bool BuildAssetBundle(const std::vector<BundleContentText>& files, std::vector<uint8_t>& bundle,
                      std::vector<std::string>& errors, std::vector<std::string>& warnings,
                      const std::vector<ContentProcessor>& processors)
{
    // Drops earlier contents, so a call that fails before packing leaves the bundle empty rather
    // than stale.
    bundle.clear();
    if (files.empty())
    {
        errors.push_back("an asset bundle needs at least one content file");
        return false;
    }
    // The loop goes on after a bad name so that one run reports all of them.
    bool namesValid = true;
    for (const BundleContentText& file : files)
    {
        if (!IsValidAssetBundleEntryName(file.fileName.c_str()))
        {
            errors.push_back(file.displayPath + ": '" + file.fileName +
                             "' is no name for a file of an asset bundle (it begins with \"CAB\", "
                             "\"CustomAssetBundle\" or \"BuildPlayer-\" and holds no path)");
            namesValid = false;
        }
    }
    if (!namesValid)
        return false;

    ContentBuilder builder;
    for (const ContentProcessor& processor : processors)
        builder.AddProcessor(processor);
    for (const BundleContentText& file : files)
        builder.AddText(file.fileName, file.text, file.displayPath);
    const bool built = builder.Build();
    // Messages are copied before the result is checked, so the errors of a failed build and the
    // warnings of a successful one both reach the caller.
    errors.insert(errors.end(), builder.GetErrors().begin(), builder.GetErrors().end());
    warnings.insert(warnings.end(), builder.GetWarnings().begin(), builder.GetWarnings().end());
    if (!built)
        return false;

    std::vector<AssetBundleFileSource> sources;
    for (const BundleContentText& file : files)
    {
        DynamicArray<uint8_t> bytes;
        // The file name is the key under which AddText registered the text, so both calls must use
        // the same string.
        if (!builder.WriteToMemory(file.fileName, bytes))
        {
            errors.push_back(file.displayPath + ": the serialized file could not be written");
            return false;
        }
        AssetBundleFileSource source;
        source.name = file.fileName.c_str();
        source.bytes.assign(bytes.begin(), bytes.end());
        sources.push_back(std::move(source));
    }
    if (!WriteAssetBundleFile(sources, bundle))
    {
        errors.push_back("the asset bundle is too large to be written");
        return false;
    }
    return true;
}

bool BuildAssetBundleFile(const std::vector<core::string>& inputs, const core::string& outputPath,
                          std::vector<std::string>& errors, std::vector<std::string>& warnings,
                          const std::vector<ContentProcessor>& processors)
{
    std::vector<core::string> paths;
    for (const core::string& input : inputs)
    {
        if (!CollectContentFiles(input, paths, errors))
            return false;
    }
    std::vector<BundleContentText> files;
    for (const core::string& path : paths)
    {
        core::string text;
        if (!ReadStringFromFile(text, path))
        {
            errors.push_back(std::string(path.c_str()) + ": can not be read");
            return false;
        }
        const core::string name = GetLastPathComponent(path);
        BundleContentText file;
        // Cuts the extension: "CAB-level.records" has 17 characters, less 8 leaves "CAB-level".
        // CollectContentFiles accepted only paths with this ending, so the subtraction can't wrap
        // below zero.
        file.fileName = std::string(name.c_str(), name.size() - std::strlen(kContentFileExtension));
        // Passing the size keeps the whole text even if it contains a zero byte.
        file.text.assign(text.c_str(), text.size());
        file.displayPath = path.c_str();
        files.push_back(std::move(file));
    }
    std::vector<uint8_t> bundle;
    if (!BuildAssetBundle(files, bundle, errors, warnings, processors))
        return false;

    // The temporary file lies beside the target, so a failed write does not touch an existing
    // bundle.
    const core::string temporary = outputPath + ".tmp";
    File output;
    if (!output.Open(temporary, kFileWritePermission, kFileOpenSilent) ||
        !output.Write(bundle.data(), bundle.size()))
    {
        // Reached when either the open or the write failed; the file is closed before its path is
        // removed.
        output.Close();
        RemovePath(temporary);
        errors.push_back(std::string(outputPath.c_str()) + ": can not be written");
        return false;
    }
    // The file has to be closed before the move, so that its data is handed over and no open
    // handle holds it.
    output.Close();
    if (!MoveFileOrDirectory(temporary, outputPath))
    {
        RemovePath(temporary);
        errors.push_back(std::string(outputPath.c_str()) + ": can not be written");
        return false;
    }
    return true;
}
