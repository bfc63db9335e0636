/*
 * Gives a running test an empty folder under the system's temporary directory and deletes it with
 * its contents on destruction, so the object must outlive the use of its paths.
 */
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A folder of its own for the files a test writes, removed with it.
struct temp_dir {
    std::filesystem::path path;

    temp_dir()
    {
        // This is null outside a running test, so the object cannot be built at namespace scope.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("orvanel_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        // Clears what an interrupted run may have left under the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~temp_dir() { std::filesystem::remove_all(path); }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }
};
