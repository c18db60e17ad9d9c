#pragma once
// Asset bundle tests: the persistent manager fixture (its own manager over a temporary folder), the sample
// bundle built from the content fixtures by the bundle builder, and helpers that write bundles with
// chosen directories or patched header words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/serialize/AssetBundleFile.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace bundle_test
{
// The two serialized files of the sample bundle, as the content builder makes them, in directory
// order ("CAB-sample-main", "CAB-sample-props").
const std::vector<AssetBundleFileSource>& SampleFiles();
// The sample bundle's bytes, built in process from the same fixtures as the build's sample bundle.
const std::vector<uint8_t>& SampleBundle();
// A bundle of the given files (names and bytes as they are, no checks).
std::vector<uint8_t> BundleOf(const std::vector<AssetBundleFileSource>& files);
// The sample's files renamed.
std::vector<AssetBundleFileSource> RenamedSampleFiles(const std::vector<std::string>& names);
// Replaces the big-endian word at `offset`.
void PatchWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t offset);

class AssetBundleTest : public pm_test::PersistentManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bytes into the temporary folder and returns the path.
    core::string WriteBundle(const std::string& name, const std::vector<uint8_t>& bytes);
    AssetBundle* OpenSample(const std::string& name = "sample.bundle");
    bool IsAnyFileOpen(const std::vector<std::string>& names);
};
} // namespace bundle_test
