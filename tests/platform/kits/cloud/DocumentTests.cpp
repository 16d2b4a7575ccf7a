// A container's documents when an evict or a download is cut short: a kill between the move of the
// bytes and its record, and a disk that takes no more bytes, leave a file that reads or downloads
// back whole; a download that finds the bytes nowhere fails. What a kill left of a write is swept
// at the container's first opening, and of the key-value store's at its.
#include "DocumentContainer.h"
#include "KeyValueStore.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VYR_CLOUD_ROOT", folder.Path().c_str(), 1);
        setenv("VYR_CLOUD_USER", "tester", 1);
        auto opened = Cloud::DocumentContainer::open("game.documents");
        ASSERT_TRUE(opened);
        container.emplace(*opened);
        file = *container->locate("save.bin");
        container->write(file, bytes);
    }

    void TearDown() override
    {
        Cloud::DocumentContainer::setFaultHook(nullptr);
        unsetenv("VYR_CLOUD_ROOT");
        unsetenv("VYR_CLOUD_USER");
    }

    // Runs the change in a child that is killed at the step; true when it died there.
    bool killedAt(const char* step, void (Cloud::DocumentContainer::*change)(const fs::path&) const)
    {
        const pid_t child = fork();
        if (child == 0) {
            Cloud::DocumentContainer::setFaultHook([step](const char* reached) {
                if (std::strcmp(step, reached) == 0) {
                    raise(SIGKILL);
                }
            });
            try {
                ((*container).*change)(file);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The file reads back after a download, and goes and comes back once more.
    void expectWholeAfterDownload()
    {
        ASSERT_NO_THROW(container->startDownload(file));
        EXPECT_EQ(bytes, container->read(file));
        ASSERT_NO_THROW(container->evict(file));
        EXPECT_THROW(container->read(file), Cloud::DocumentError);
        ASSERT_NO_THROW(container->startDownload(file));
        EXPECT_EQ(bytes, container->read(file));
    }

    TemporaryFolder folder { "cloud-documents" };
    std::optional<Cloud::DocumentContainer> container;
    fs::path file;
    const std::string bytes = std::string("saved\0game", 10);
};

TEST_F(DocumentTest, AKillDuringAnEvictOrADownloadLosesNothing)
{
    ASSERT_TRUE(killedAt("evict recorded", &Cloud::DocumentContainer::evict));
    EXPECT_EQ(bytes, container->read(file)) << "killed before the move: the file is where it was";
    expectWholeAfterDownload();

    container->evict(file);
    ASSERT_TRUE(killedAt("download moved", &Cloud::DocumentContainer::startDownload));
    EXPECT_EQ(bytes, container->read(file)) << "killed before the record: the file is back";
    ASSERT_TRUE(killedAt("evict recorded", &Cloud::DocumentContainer::evict));
    expectWholeAfterDownload();
}

TEST_F(DocumentTest, AnEvictOnAFullDiskFailsAndKeepsTheFile)
{
    // A file size limit of nothing: every write of a byte fails as on a full disk.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    EXPECT_THROW(container->evict(file), Cloud::DocumentError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(bytes, container->read(file)) << "nothing was moved";
    expectWholeAfterDownload();
}

TEST_F(DocumentTest, ADownloadThatFindsNoBytesFails)
{
    container->evict(file);
    fs::remove_all(fs::path(folder.Path()) / "game.documents" / ".cloud-copies");
    EXPECT_THROW(container->startDownload(file), Cloud::DocumentError);
    EXPECT_THROW(container->read(file), Cloud::DocumentError);
    EXPECT_THROW(container->evict(file), Cloud::DocumentError) << "nothing to evict either";
}

// Files a kill left, a write still under way (locked) and names that only look alike.
struct Leftovers {
    explicit Leftovers(const fs::path& folder)
    {
        fs::create_directories(folder / "sub");
        for (const auto& file : { folder / ".incoming-0123abcd", folder / "sub" / ".incoming-ffee" }) {
            std::ofstream(file) << "half a fi";
            abandoned.push_back(file);
        }
        for (const auto& file : { folder / ".incoming-notes", folder / "sub" / "incoming-12" }) {
            std::ofstream(file) << "mine";
            kept.push_back(file);
        }
        const fs::path writing = folder / ".incoming-abc123";
        std::ofstream(writing) << "still being written";
        kept.push_back(writing);
        lock = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(lock, LOCK_EX);
    }
    ~Leftovers() { ::close(lock); }

    void expectSwept(const char* where) const
    {
        for (const auto& file : abandoned) {
            EXPECT_FALSE(fs::exists(file)) << where << ": " << file;
        }
        for (const auto& file : kept) {
            EXPECT_TRUE(fs::exists(file)) << where << ": " << file;
        }
    }

    std::vector<fs::path> abandoned;
    std::vector<fs::path> kept;
    int lock = -1;
};

TEST(CloudFiles, WritesAKillCutShortAreSweptAtOpening)
{
    TemporaryFolder folder { "cloud-sweep" };
    setenv("VYR_CLOUD_ROOT", folder.Path().c_str(), 1);
    setenv("VYR_CLOUD_USER", "tester", 1);
    const fs::path container = fs::path(folder.Path()) / "swept.game";
    Leftovers documents(container / "Documents");
    Leftovers states(container / ".document-state");
    ASSERT_TRUE(Cloud::DocumentContainer::open("swept.game"));
    documents.expectSwept("documents");
    for (const auto& file : states.abandoned) {
        EXPECT_EQ(file.parent_path() == container / ".document-state", !fs::exists(file)) << "the state folder alone, not below it: " << file;
    }

    Leftovers store(fs::path(folder.Path()) / "store");
    Cloud::KeyValueStore opened(fs::path(folder.Path()) / "store" / "values.json");
    for (const auto& file : store.abandoned) {
        EXPECT_EQ(file.parent_path() == fs::path(folder.Path()) / "store", !fs::exists(file)) << file;
    }
    unsetenv("VYR_CLOUD_ROOT");
    unsetenv("VYR_CLOUD_USER");
}

} // namespace
