// Runs a fuzz target over stored inputs, without the fuzzing engine:
//   <target>_replay PATH...
// where each PATH is an input file or a directory of them (files whose names
// start with "." are left out). A finding ends the process as it would under
// the fuzzer; the run fails, too, when no input was found at all.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The input files below `path`, in name order so that runs repeat.
std::vector<std::string> inputsOf(const std::string& path)
{
    if (!isDirectory(path)) {
        return {path};
    }
    std::vector<std::string> files;
    if (DIR* directory = opendir(path.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') {
                continue;
            }
            const std::string child = path + "/" + name;
            if (!isDirectory(child)) {
                files.push_back(child);
            }
        }
        closedir(directory);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::string& file : inputsOf(argv[i])) {
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::cerr << "cannot read " << file << std::endl;
                return 1;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // Announced first, so that the input of a crash is named above it.
            std::cerr << "replaying " << file << std::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::cout << "replayed " << replayed << " inputs" << std::endl;
    return replayed > 0 ? 0 : 1;
}
