// The documents of a cloud container: files under <container>/Documents, which of them live in the
// cloud and whether each has its local copy (a side folder ".document-state" holds both flags; an
// evicted file's bytes wait in ".cloud-copies"), and the versions that conflict with a file
// (".versions"). Calls block and may run on any thread; one lock per process orders them.
#pragma once

#include "CloudRecord.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Cloud {

// A file operation's failure with the platform's file error code.
class DocumentError : public std::runtime_error {
public:
    enum Code : int {
        noSuchFile = 4,
        readNoSuchFile = 260,
        readUnknown = 256,
        writeUnknown = 512,
        notUbiquitous = 1, // not an item of the cloud
    };
    DocumentError(int code, const std::string& message)
        : std::runtime_error(message)
        , code_(code)
    {
    }
    int code() const { return code_; }

private:
    int code_;
};

struct DocumentVersion {
    std::filesystem::path file;
    std::optional<std::string> origin;
    Date modificationDate;
};

class DocumentContainer {
public:
    // The container of an identifier (empty: the app's default one); absent when no user is signed
    // in or the identifier cannot name a container.
    static std::optional<DocumentContainer> open(const std::string& identifier);
    // The file names (last components) of every cloud item of every container, in path order.
    static std::vector<std::string> listAll();

    const std::filesystem::path& documents() const { return documents_; }
    // The file's place under Documents; absent for an empty name, an absolute one, or one that
    // would leave the folder (".." or a link that points outside).
    std::optional<std::filesystem::path> locate(const std::string& filename) const;

    // Replaces the file whole and makes it a cloud item with its local copy.
    void write(const std::filesystem::path& file, const std::string& bytes) const;
    std::string read(const std::filesystem::path& file) const;
    void remove(const std::filesystem::path& file) const;
    bool isUbiquitous(const std::filesystem::path& file) const;
    // Brings back the local copy of a cloud item.
    void startDownload(const std::filesystem::path& file) const;
    // Drops the local copy of a cloud item; its bytes stay in the cloud.
    void evict(const std::filesystem::path& file) const;

    std::vector<DocumentVersion> unresolvedVersions(const std::filesystem::path& file) const;
    // A version saved elsewhere that conflicts with the file (the cloud layer's or a test's).
    void addConflictVersion(const std::filesystem::path& file, const std::string& bytes,
        const std::optional<std::string>& origin, Date modificationDate) const;
    // Marks every version resolved and removes them.
    void resolve(const std::filesystem::path& file) const;
    // The version file a data handle ("file://" URL) names, only when it is one of this container's.
    std::optional<std::filesystem::path> versionFile(const std::string& handle) const;
    static std::string handleOf(const DocumentVersion& version);

    // Tests' seam: called with the name of each step after which a kill leaves a change half done.
    static void setFaultHook(std::function<void(const char* step)> hook);

private:
    explicit DocumentContainer(std::filesystem::path root);
    std::string keyOf(const std::filesystem::path& file) const;
    std::filesystem::path statePath(const std::filesystem::path& file) const;
    // What writes a kill cut short left in the container, swept at its first opening in a process.
    void sweepOnce() const;

    std::filesystem::path root_;
    std::filesystem::path documents_;
};

} // namespace Cloud
