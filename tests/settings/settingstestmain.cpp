// main() for the Qt-free settings tests: every test process gets a fresh home of its own, so a
// store written by one test program never reaches another and nothing touches the real user's
// files.

#include "tests/settings/rawregistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

fs::path createUniqueDirectory() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("veltrano-settings-test-" + std::to_string(entropy()));
        if (fs::create_directory(candidate))
            return candidate;
    }
    throw std::runtime_error("no free name for a temporary home");
}

// Removes the home when the process ends normally, whatever the test outcome.
class TemporaryHome {
public:
    TemporaryHome()
        : m_path(createUniqueDirectory()) {
        const fs::path config = m_path / "config";
        fs::create_directory(config);
        setEnvironment("HOME", m_path.string());
        setEnvironment("XDG_CONFIG_HOME", config.string());
    }
    ~TemporaryHome() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    fs::path m_path;
};

} // namespace

int main(int argc, char** argv) {
    std::optional<TemporaryHome> home;
    try {
        home.emplace();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot create a temporary home: %s\n", error.what());
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
