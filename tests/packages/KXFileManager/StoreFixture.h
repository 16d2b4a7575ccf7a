// A fresh store on a temporary folder (under TMPDIR), removed after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KXFileManager.h"

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Skips the test when the temporary folder's file system keeps no user attributes.
    void requireUserAttributes();

    static Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }
    static std::string text(const Data& bytes) { return std::string(bytes.begin(), bytes.end()); }
    std::string onDisk(const std::string& file) const;

    std::filesystem::path root; // holds base/ and things outside it
    std::filesystem::path base;
    std::unique_ptr<KXFileManager> store;
};

// Runs the statement and expects a KXFileManagerError of the given kind.
#define EXPECT_KX_ERROR(statement, expectedKind)                                       \
    do {                                                                               \
        try {                                                                          \
            statement;                                                                 \
            ADD_FAILURE() << #statement " did not throw";                              \
        } catch (const KXFileManagerError& error) {                                    \
            EXPECT_EQ(error.kind(), KXFileManagerError::expectedKind) << error.what(); \
        }                                                                              \
    } while (false)
