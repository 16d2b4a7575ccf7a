// A copy goes into "<tag>.partial" beside the copies and is renamed to the tag's folder when
// whole, so a pack is available exactly when its folder is there. One copier (the thread, or a
// test calling copyStep) moves the copies on; the mutex guards the list, not the files.
// A copy holds its request's state, not the request: after a cancel the copier lets go of the
// last reference. Nothing here is held weakly, so that release stays in code built like this
// file, without type information; a weak reference sends it through the library's out-of-line
// release, which a sanitizer build may take from code with type information, whose check
// refuses the virtual tables made here.
#include "ResourcePacks.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace Kit {

namespace {

// A tag names one folder among the packs: never a path that would lead out of them.
bool isTag(const std::string& tag)
{
    // A null character is refused as well, because the system calls take C strings and would cut
    // the path short there.
    return !tag.empty() && tag != "." && tag != ".." && tag.find('/') == std::string::npos && tag.find('\0') == std::string::npos;
}

} // namespace

// One copy under way. start fills in the file list and the folders; after that file and offset are
// the cursor that copyStepOf moves on, so a copy can rest between any two chunks and continue
// later.
struct ResourcePacks::Copy {
    std::shared_ptr<BundleResourceRequest::State> request;
    std::vector<BundleResourceRequest::Completion> completions;
    // Relative to source, so that the same entry can be joined to source for reading and to
    // partial for writing.
    std::vector<fs::path> files;
    fs::path source;
    fs::path partial;
    fs::path target;
    std::size_t file = 0;
    std::uint64_t offset = 0;
};

double ResourceProgress::fractionCompleted() const
{
    // A total of 0, as before the copy has started, gives 0.0 instead of a division by zero. With
    // 64 of 256 bytes copied the result is 0.25.
    const std::int64_t total = total_.load();
    return total > 0 ? double(completed_.load()) / double(total) : 0.0;
}

void ResourceProgress::resume()
{
    paused_ = false;
    if (packs_) {
        packs_->wake();
    }
}

void ResourceProgress::cancel()
{
    // Only the flag is set here. The copier sees it at its next step, removes the partial folder
    // and reports cancelledError, so the completion does not run inside this call.
    cancelled_ = true;
    if (packs_) {
        packs_->wake();
    }
}

BundleResourceRequest::BundleResourceRequest(ResourcePacks& packs, std::string tag)
    : packs_(packs)
    , state_(std::make_shared<State>())
{
    state_->tag = std::move(tag);
    // Lets resume and cancel wake the copier. Both this pointer and packs_ are plain references to
    // the packs object, which therefore has to outlive the request and its state.
    state_->progress.packs_ = &packs;
}

std::shared_ptr<BundleResourceRequest> BundleResourceRequest::make(ResourcePacks& packs, std::string tag)
{
    return std::make_shared<BundleResourceRequest>(packs, std::move(tag));
}

void BundleResourceRequest::setLoadingPriority(double priority)
{
    // The priority is read afresh at each step, so a change can move the copier to another copy
    // after the current chunk.
    state_->priority = priority;
    packs_.wake();
}

void BundleResourceRequest::beginAccessingResources(Completion completion)
{
    packs_.start(state_, std::move(completion));
}

void BundleResourceRequest::conditionallyBeginAccessingResources(const std::function<void(bool available)>& completion)
{
    completion(packs_.isAvailable(state_->tag));
}

void BundleResourceRequest::endAccessingResources()
{
    packs_.purge(state_->tag);
}

ResourcePacks& ResourcePacks::shared()
{
    static ResourcePacks packs;
    return packs;
}

ResourcePacks::ResourcePacks() = default;

ResourcePacks::~ResourcePacks()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex because run tests it under the same mutex. The join below then waits
        // for the step in progress, since run looks at the flag between steps.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ResourcePacks::setFolders(std::string packs, std::string copies)
{
    std::lock_guard<std::mutex> lock(mutex_);
    packs_ = std::move(packs);
    copies_ = std::move(copies);
}

std::string ResourcePacks::packsFolder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return packs_;
}

void ResourcePacks::startCopying()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A thread already started stays joinable, so a second call does nothing.
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { run(); });
    }
}

void ResourcePacks::setFreeSpaceOverride(std::optional<std::uint64_t> bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    freeSpaceOverride_ = bytes;
}

std::uint64_t ResourcePacks::addLowDiskSpaceObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lowDiskObservers_[++lastObserver_] = std::move(observer);
    return lastObserver_;
}

void ResourcePacks::removeLowDiskSpaceObserver(std::uint64_t token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lowDiskObservers_.erase(token);
}

void ResourcePacks::postLowDiskSpace()
{
    // The observers are called from a snapshot with the mutex free, so they may add or remove
    // observers. The caller must not hold mutex_ either: it is not recursive and is taken here.
    std::map<std::uint64_t, std::function<void()>> observers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        observers = lowDiskObservers_;
    }
    for (const auto& [token, observer] : observers) {
        observer();
    }
}

void ResourcePacks::wake()
{
    wake_.notify_all();
}

bool ResourcePacks::isAvailable(const std::string& tag) const
{
    // Takes mutex_, so code that already holds it must not call this; start asks before it locks.
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code error;
    return !copies_.empty() && isTag(tag) && fs::is_directory(fs::path(copies_) / tag, error);
}

void ResourcePacks::purge(const std::string& tag)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code error;
    // The tag check matters most here: a tag such as ".." would make remove_all delete a folder
    // outside the copies.
    if (!copies_.empty() && isTag(tag)) {
        fs::remove_all(fs::path(copies_) / tag, error);
    }
}

double ResourcePacks::preservationPriority(const std::string& tag) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = preservation_.find(tag);
    return found != preservation_.end() ? found->second : 0.0;
}

void ResourcePacks::setPreservationPriority(const std::string& tag, double priority)
{
    std::lock_guard<std::mutex> lock(mutex_);
    preservation_[tag] = priority;
}

std::string ResourcePacks::pathForResource(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const fs::path relative(name);
    // Absolute names and names with a ".." part are refused, since joining them to a folder could
    // lead out of it. "art/../x" is refused too, although it would stay inside.
    if (name.empty() || relative.is_absolute() || std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
        return "";
    }
    std::error_code error;
    // The game's own folder wins over the packs. Among packs holding the same name the first one
    // listed wins, and the directory iterator promises no order.
    const fs::path inGame = fs::path(packs_) / relative;
    if (!packs_.empty() && fs::is_regular_file(inGame, error)) {
        return inGame.string();
    }
    if (copies_.empty() || !fs::is_directory(copies_, error)) {
        return "";
    }
    for (const fs::directory_entry& pack : fs::directory_iterator(copies_, error)) {
        const fs::path inPack = pack.path() / relative;
        // Folders still being copied are skipped, so a half-written file is not handed out.
        if (pack.is_directory(error) && pack.path().extension() != ".partial" && fs::is_regular_file(inPack, error)) {
            return inPack.string();
        }
    }
    return "";
}

// Expects mutex_ to be held, as it reads the override. A failed statvfs counts as 0 bytes free,
// which makes start refuse any pack that has content. Otherwise 1000 available blocks of 4096
// bytes give 4096000.
std::uint64_t ResourcePacks::freeSpace(const std::string& folder) const
{
    if (freeSpaceOverride_) {
        return *freeSpaceOverride_;
    }
    struct statvfs stats { };
    return statvfs(folder.c_str(), &stats) == 0 ? std::uint64_t(stats.f_bavail) * stats.f_frsize : 0;
}

// Checks the pack, lists its files and puts a Copy on the list; the copying itself is left to
// copyStep. Each refusal releases the mutex before calling the completion, which may call back
// into this object. Refusals and a pack already there are answered on the caller's thread.
void ResourcePacks::start(const std::shared_ptr<BundleResourceRequest::State>& request, BundleResourceRequest::Completion completion)
{
    const std::string tag = request->tag;
    if (isAvailable(tag)) {
        completion(0, "");
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (const auto& copy : copying_) {
        // A request begun again while its copy is under way adds its completion to that copy, and
        // all of them are told when it ends.
        if (copy->request == request) {
            copy->completions.push_back(std::move(completion));
            return;
        }
    }
    const fs::path source = fs::path(packs_) / tag;
    std::error_code error;
    if (packs_.empty() || copies_.empty() || !isTag(tag) || !fs::is_directory(source, error)) {
        lock.unlock();
        completion(BundleResourceRequest::invalidTagError, "The requested application data doesn't exist.");
        return;
    }
    auto copy = std::make_shared<Copy>();
    std::int64_t total = 0;
    // Stepped with an error code: a folder of the pack that cannot be read ends the walk, it
    // never throws on the caller's thread.
    fs::recursive_directory_iterator entry(source, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_regular_file(ignored)) {
            copy->files.push_back(fs::relative(entry->path(), source, ignored));
            total += std::int64_t(entry->file_size(ignored));
        }
    }
    if (error) {
        lock.unlock();
        completion(BundleResourceRequest::writeError, "The resources could not be read: " + error.message());
        return;
    }
    fs::create_directories(copies_, error);
    if (error || !fs::is_directory(copies_, error)) {
        lock.unlock();
        completion(BundleResourceRequest::writeError,
            "The resources could not be written: the folder " + copies_ + " cannot be made" + (error ? ": " + error.message() : ""));
        return;
    }
    // A pack exactly as large as the free space is accepted. The total covers this pack alone, not
    // what other copies under way have yet to write.
    if (freeSpace(copies_) < std::uint64_t(total)) {
        lock.unlock();
        postLowDiskSpace();
        completion(BundleResourceRequest::outOfSpaceError, "There is not enough free space to download the requested resources.");
        return;
    }
    copy->request = request;
    copy->completions.push_back(std::move(completion));
    copy->source = source;
    copy->target = fs::path(copies_) / tag;
    copy->partial = fs::path(copies_) / (tag + ".partial");
    // Files left by an interrupted copy would otherwise be renamed into the finished pack along
    // with the new ones.
    fs::remove_all(copy->partial, error);
    fs::create_directories(copy->partial, error);
    // Lets a request that was cancelled begin again; with the flag still set, the first step would
    // end the copy. The paused flag is left as it is, so a request paused beforehand waits for
    // resume.
    request->progress.cancelled_ = false;
    request->progress.total_ = total;
    request->progress.completed_ = 0;
    copying_.push_back(copy);
    lock.unlock();
    wake();
}

bool ResourcePacks::copyStep()
{
    // The copier is a thread of its own: a failure it meets (memory, the file system) fails
    // the copy with its reason instead of ending the process.
    std::shared_ptr<Copy> failed;
    try {
        return copyStepOf(failed);
    } catch (const std::exception& failure) {
        // Nothing had been chosen when the exception came, so there is no copy to fail; false
        // makes run wait before it tries again.
        if (!failed) {
            return false;
        }
        finish(failed, BundleResourceRequest::writeError, std::string("The resources could not be written: ") + failure.what());
        return true;
    }
}

void ResourcePacks::finish(const std::shared_ptr<Copy>& copy, int code, const std::string& description)
{
    std::error_code error;
    // After a success the partial folder has already been renamed, so it is removed for failures
    // alone.
    if (code != 0) {
        fs::remove_all(copy->partial, error);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy leaves the list before its completions run, so a completion may begin the same
        // request again without joining the copy that has just ended. They run with the mutex free
        // for the same reason.
        copying_.erase(std::remove(copying_.begin(), copying_.end(), copy), copying_.end());
    }
    for (const auto& completion : copy->completions) {
        completion(code, description);
    }
}

// Does one step: picks a copy under the mutex, then, with the mutex free, either ends it as
// cancelled, moves the whole pack into place or copies one chunk. It returns true whenever a copy
// was picked, even if the step ended in an error.
bool ResourcePacks::copyStepOf(std::shared_ptr<Copy>& chosen)
{
    std::shared_ptr<Copy> copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& candidate : copying_) {
            ResourceProgress& progress = candidate->request->progress;
            // A cancelled copy goes before any priority and even when paused, so its completion is
            // not kept waiting.
            if (progress.isCancelled()) {
                copy = candidate;
                break;
            }
            // The comparison is strict, so equals go to the copy that started first: with 0.5, 0.9
            // and 0.9 the second is taken.
            if (!progress.isPaused() && (!copy || candidate->request->priority.load() > copy->request->priority.load())) {
                copy = candidate;
            }
        }
    }
    if (!copy) {
        return false;
    }
    // Handed out before any work that may throw, so that copyStep knows which copy to fail.
    chosen = copy;
    std::error_code error;
    int code = 0;
    std::string description;
    bool done = false;
    if (copy->request->progress.isCancelled()) {
        code = BundleResourceRequest::cancelledError;
        description = "The operation was cancelled.";
        done = true;
    } else if (copy->file >= copy->files.size()) {
        // A rename cannot replace a folder that has content, so an old target goes first. A pack
        // without files comes here on its first step, with the empty partial folder that start
        // made.
        fs::remove_all(copy->target, error);
        fs::rename(copy->partial, copy->target, error);
        if (error) {
            code = BundleResourceRequest::outOfSpaceError;
            description = error.message();
        }
        done = true;
    } else {
        const fs::path& relative = copy->files[copy->file];
        const fs::path to = copy->partial / relative;
        // The list holds files alone, so their subfolders are made on the way.
        fs::create_directories(to.parent_path(), error);
        std::ifstream in(copy->source / relative, std::ios::binary);
        // The file is opened anew for each chunk and read from the stored offset, so no handle
        // stays open while the copy is paused or another goes first.
        in.seekg(std::streamoff(copy->offset));
        std::vector<char> chunk(chunkSize_);
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const std::streamsize read = in.gcount();
        // The first chunk truncates and later ones append, so the offset has to match what was
        // written so far.
        std::ofstream out(to, std::ios::binary | (copy->offset == 0 ? std::ios::trunc : std::ios::app));
        out.write(chunk.data(), read);
        if (!out) {
            code = BundleResourceRequest::outOfSpaceError;
            description = "The resources could not be written.";
            postLowDiskSpace();
            done = true;
        } else {
            copy->request->progress.completed_ += read;
            copy->offset += std::uint64_t(read);
            // A short read ends the file. With 64 KiB chunks, 150 KiB are read as 64, 64 and 22; a
            // file of exactly 128 KiB takes a third read of 0 bytes before the next file begins.
            if (read < std::streamsize(chunk.size())) {
                ++copy->file;
                copy->offset = 0;
            }
        }
    }
    if (done) {
        finish(copy, code, description);
    }
    return true;
}

void ResourcePacks::run()
{
    for (;;) {
        // While there is work the steps follow one another without a wait, with a look at stop_
        // after each.
        if (copyStep()) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
            continue;
        }
        // wake notifies without taking the mutex, so a notice can slip in between the failed step
        // and the wait; the timeout limits that delay to 200 ms.
        std::unique_lock<std::mutex> lock(mutex_);
        if (stop_) {
            return;
        }
        // Woken by a new copy, a resume, a cancel or a new priority.
        wake_.wait_for(lock, std::chrono::milliseconds(200));
    }
}

} // namespace Kit
