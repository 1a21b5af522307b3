#ifndef KORVANTH_TESTS_SUPPORT_SCRATCH_DIRECTORY_H
#define KORVANTH_TESTS_SUPPORT_SCRATCH_DIRECTORY_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace test_support {

// A fresh, empty working directory for the lifetime of the object, so that
// the files a scheme writes there can be read back; the old working
// directory is restored and the scratch one removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : old_(std::filesystem::current_path())
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("korvanth_scratch_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The names of the files written so far, sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream file(path_ / name);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

} // namespace test_support

#endif
