// A temporary asset folder for tests: files written into it are what the game reads as assets.
#pragma once
#include "stage/services/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class AssetFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-assets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previousRoot_ = stage::FileUtils::instance().assetRoot();
        stage::FileUtils::instance().setAssetRoot(root_);
    }
    void TearDown() override {
        stage::FileUtils::instance().setAssetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }
    // Writes an asset file (folders are made as needed).
    void writeAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void removeAsset(const std::string& name) { std::filesystem::remove(std::filesystem::path(root_) / name); }

    std::string root_;
    std::string previousRoot_;
};
