// Replays a fuzz target's corpus without libFuzzer: every file named on the command line,
// or every regular file inside a named folder, is fed once to LLVMFuzzerTestOneInput.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target without an initializer still links. The symbol's address is then null, which
// is why main tests it before calling it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

static bool RunFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    // An empty corpus file is still replayed, as a null pointer with size 0.
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return true;
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        struct stat st;
        if (stat(argv[i], &st) != 0)
        {
            std::fprintf(stderr, "no such corpus entry: %s\n", argv[i]);
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode))
        {
            DIR* dir = opendir(argv[i]);
            if (!dir)
            {
                ok = false;
                continue;
            }
            while (dirent* e = readdir(dir))
            {
                std::string path = std::string(argv[i]) + "/" + e->d_name;
                struct stat fst;
                // Only regular files pass, so "." and ".." and nested folders are skipped and the
                // scan goes one level deep.
                if (stat(path.c_str(), &fst) == 0 && S_ISREG(fst.st_mode))
                {
                    // RunFile stands left of && so that it runs even after an earlier failure; the
                    // other way round, the first false would skip all later files.
                    ok = RunFile(path) && ok;
                    ++ran;
                }
            }
            closedir(dir);
        }
        else
        {
            ok = RunFile(argv[i]) && ok;
            ++ran;
        }
    }
    std::printf("replayed %d corpus entries\n", ran);
    // With no arguments or only empty folders ok stays true but ran is 0, so the exit status is 1
    // and a replay of nothing does not pass.
    return ok && ran > 0 ? 0 : 1;
}
