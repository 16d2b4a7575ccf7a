// Runs the same database tests against the folder back end and the HTTP back end over it.
#pragma once

#include "CloudHttpServer.h"
#include "FolderDatabase.h"
#include "HttpDatabase.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace CloudTest {

// Missing parent folders are made first, because an ofstream does not create them. The stream is a
// temporary, so it is flushed and closed when its statement ends, and the returned path can be
// read at once. An existing file is replaced.
inline std::filesystem::path writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class BackEnd { folder,
    http };

// In both runs storage is the folder store. database is what a test talks to: the same object in
// the folder run, an HTTP client of a server over that store in the other.
class DatabaseTest : public ::testing::TestWithParam<BackEnd> {
protected:
    void SetUp() override
    {
        folder_ = MakeTemporaryFolder("cloud-db");
        storage = std::make_shared<Cloud::FolderDatabase>(folder_ / "container");
        if (GetParam() == BackEnd::http) {
            server = std::make_unique<Cloud::CloudHttpServer>(storage, Cloud::CloudHttpServerOptions { token });
            const auto port = server->start();
            Cloud::HttpDatabaseOptions options;
            options.baseURL = "http://127.0.0.1:" + std::to_string(port);
            options.writeToken = token;
            database = std::make_shared<Cloud::HttpDatabase>(options);
        } else {
            database = storage;
        }
    }

    void TearDown() override
    {
        // Teardown runs from the outside in: the client, the server that shares the store, the
        // store, then its folder. With an error code, a failed removal does not throw.
        database.reset();
        server.reset();
        storage.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path local(const std::string& name, const std::string& content)
    {
        return writeFile(folder_ / "local" / name, content);
    }

    Cloud::Record assetRecord(const std::string& name, const std::string& hashpath, const std::string& content)
    {
        Cloud::Record record("Assets", name);
        record.fields["path"] = name;
        record.fields["hashpath"] = hashpath;
        record.fields["bytes"] = static_cast<std::int64_t>(content.size());
        // The counter names the source files 0, 1, 2 and so on, so two records of the same name do
        // not overwrite each other's file.
        record.fields["asset"] = Cloud::AssetFile { local(std::to_string(counter_++), content), {}, 0 };
        return record;
    }

    void save(const std::vector<Cloud::Record>& records)
    {
        database->modify(records, {}, Cloud::SavePolicy::allKeys, false);
    }

    // Made with the fixture object, so it is ready when SetUp gives the same value to server and
    // client.
    const std::string token = "test-token-" + std::to_string(std::random_device {}());
    std::shared_ptr<Cloud::FolderDatabase> storage;
    std::unique_ptr<Cloud::CloudHttpServer> server;
    std::shared_ptr<Cloud::PublicDatabase> database;
    std::filesystem::path folder_;
    int counter_ = 0;
};

inline std::string backEndName(const ::testing::TestParamInfo<BackEnd>& info)
{
    return info.param == BackEnd::folder ? "Folder" : "Http";
}

} // namespace CloudTest
