// Writes the seed corpus of the controller fuzz target with the controller's own write transfer:
// the empty controller and every description of the content folder, compiled.
#include <dirent.h>

#include <cstdio>
#include <string>

#include "Runtime/core/files/File.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "tests/animator/fuzz/ControllerFuzzSupport.h"

namespace
{
// Replaces a file already at the path. A path that cannot be opened gives false.
bool WriteSeed(const std::string& path, AnimatorController& controller)
{
    const DynamicArray<uint8_t> bytes = WriteControllerBytes(controller);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fwrite(bytes.Data(), 1, bytes.Size(), file);
    return std::fclose(file) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: controller_seed_corpus DESCRIPTION_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    RegisterFuzzControllerClasses();
    const std::string output = argv[2];
    AnimatorController* empty = NewFuzzController();
    // Written before the description folder is opened, so this seed exists even when that folder
    // cannot be read and the exit code is 1.
    if (!WriteSeed(output + "/empty", *empty))
        return 1;
    DIR* folder = opendir(argv[1]);
    if (folder == nullptr)
        return 1;
    // A failed description sets this to 1 and the loop goes on, so the others still get their
    // seeds.
    int status = 0;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        // The length is tested first: for a shorter name, such as "..", size() - 11 would wrap
        // around and compare would throw.
        if (name.size() < 11 || name.compare(name.size() - 11, 11, ".controller") != 0)
            continue;
        core::string text;
        std::string error;
        AnimatorController* controller = NewFuzzController();
        // Stops at the first step that fails. Only CompileController is given error, so a failed
        // read prints the name with no reason after it.
        if (!ReadStringFromFile(text, (std::string(argv[1]) + "/" + name).c_str()) ||
            !CompileController(text.c_str(), *controller, error) ||
            !WriteSeed(output + "/" + name, *controller))
        {
            std::fprintf(stderr, "controller_seed_corpus: %s: %s\n", name.c_str(), error.c_str());
            status = 1;
        }
    }
    closedir(folder);
    return status;
}
