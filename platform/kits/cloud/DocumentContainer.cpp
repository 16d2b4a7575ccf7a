/*
 * Keeps documents as plain files and tracks each one through side files whose names are the hash
 * of its path under Documents. A caller opens a container, turns a name into a path with locate(),
 * and passes that path to the other methods, which derive the state file, the cloud copy and the
 * versions folder from it. Eviction and download move the bytes between Documents and
 * ".cloud-copies" by renaming, and the state file is rewritten to match. Operations on documents
 * hold one mutex shared by all containers of the process, and failures of file operations surface
 * as DocumentError.
 */
#include "DocumentContainer.h"

#include "QDBoundedJSON.h"

#include "Account.h"
#include "AtomicFile.h"
#include "CloudError.h"
#include "Container.h"
#include "ContentHash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The mutex is not recursive, so a method that holds it may call helpers such as statePath() and
// keyOf(), which take no lock, but not another method that locks.
std::mutex& documentsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string hashOf(const std::string& text)
{
    return contentHash({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
}

// A file that cannot be opened, or whose text is not a JSON object, gives a null value instead of
// an exception, so callers have to allow for null.
json readJson(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return json();
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json parsed = QDBoundedJSON::parse(text);
    return parsed.is_object() ? parsed : json();
}

// An evicted document has no file under Documents, so reading it ends here with readNoSuchFile
// until startDownload() moves its bytes back.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw DocumentError(DocumentError::readNoSuchFile, "The file \"" + file.filename().string() + "\" couldn't be opened because there is no such file.");
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw DocumentError(DocumentError::readUnknown, "The file \"" + file.filename().string() + "\" couldn't be read.");
    }
    return bytes;
}

// Turns the CloudError of the atomic write into a DocumentError, the type that evict() catches
// when it tries to put its record back.
void writeBytes(const fs::path& file, const std::string& bytes)
{
    try {
        writeFileAtomically(file, bytes);
    } catch (const CloudError& error) {
        throw DocumentError(DocumentError::writeUnknown, error.what());
    }
}

// Inside `folder` as the file system resolves it, so a link cannot lead out.
bool isInside(const fs::path& candidate, const fs::path& folder)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(candidate, error);
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error) {
        return false;
    }
    // Compares whole path components, not characters: for the base /a/doc, the path /a/doc/x uses
    // up the base and passes, while /a/docs/x differs at the second name and fails. The folder
    // itself is refused too.
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return end == base.end() && resolved != base;
}

// Read and replaced only under documentsMutex(). The hook therefore runs with that lock held and
// must not call a method that takes it, or the thread would wait for itself.
std::function<void(const char*)>& faultHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void faultPoint(const char* step)
{
    if (faultHook()) {
        faultHook()(step);
    }
}

} // namespace

void DocumentContainer::setFaultHook(std::function<void(const char* step)> hook)
{
    std::lock_guard lock(documentsMutex());
    faultHook() = std::move(hook);
}

// documents_ is built from root_, so root_ has to stay declared before it in the class.
DocumentContainer::DocumentContainer(fs::path root)
    : root_(std::move(root))
    , documents_(root_ / "Documents")
{
}

std::optional<DocumentContainer> DocumentContainer::open(const std::string& identifier)
{
    if (!Account::currentUser()) {
        return std::nullopt;
    }
    // The name is checked before it becomes part of a path, so an identifier that is not a plain
    // folder name never reaches the file system.
    const std::string name = identifier.empty() ? Container::defaultIdentifier : identifier;
    if (!isFolderName(name)) {
        return std::nullopt;
    }
    DocumentContainer container(Container::folder(name));
    std::error_code error;
    fs::create_directories(container.documents_, error);
    fs::create_directories(container.root_ / ".document-state", error);
    if (error) {
        return std::nullopt;
    }
    container.sweepOnce();
    return container;
}

// The static set remembers the roots already swept in this process, and insert() reports true only
// for the first opening of a root. A separate mutex guards the set, so the document lock is not
// needed here.
void DocumentContainer::sweepOnce() const
{
    static std::mutex mutex;
    static std::set<fs::path> swept;
    std::lock_guard lock(mutex);
    if (swept.insert(root_).second) {
        removeAbandonedTemporaries(documents_, true);
        removeAbandonedTemporaries(root_ / ".document-state");
        removeAbandonedTemporaries(root_ / ".versions", true);
    }
}

std::vector<std::string> DocumentContainer::listAll()
{
    // Pairs the sort key "container/path" with the bare file name. Sorting uses the key, so
    // "a/z.txt" comes before "b/a.txt" and the result is z.txt, a.txt. Equal names from different
    // folders all stay in the list.
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code error;
    std::lock_guard lock(documentsMutex());
    for (const auto& container : fs::directory_iterator(Container::dataRoot(), error)) {
        std::error_code inner;
        for (const auto& entry : fs::directory_iterator(container.path() / ".document-state", inner)) {
            const json state = readJson(entry.path());
            // contains() is false for the null value of an unreadable state file, so such a file
            // is skipped before value() is reached. The local flag is not looked at, so evicted
            // items are listed as well.
            if (state.contains("path") && state["path"].is_string() && state.value("ubiquitous", false)) {
                const std::string path = state["path"].get<std::string>();
                found.emplace_back(container.path().filename().string() + "/" + path, fs::path(path).filename().string());
            }
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [path, name] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<fs::path> DocumentContainer::locate(const std::string& filename) const
{
    // A null character would end the path early in the system calls, which would then open a
    // different file from the one checked here.
    if (filename.empty() || filename.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const fs::path relative(filename);
    if (relative.is_absolute() || relative.has_root_name()) {
        return std::nullopt;
    }
    // Any ".." part is refused, even in a name such as "a/../b" that would stay inside, because
    // folding it as text can differ from what the file system does when "a" is a link.
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    const fs::path file = (documents_ / relative).lexically_normal();
    // The text checks above cannot see links, so the resolved path is compared as well. The file
    // need not exist yet, which lets write() create it.
    if (!isInside(file, documents_)) {
        return std::nullopt;
    }
    return file;
}

// The key is the path below Documents with forward slashes, such as "notes/a.txt". It has to be
// built the same way everywhere, since its hash ties together the state file, the cloud copy and
// the versions of a document.
std::string DocumentContainer::keyOf(const fs::path& file) const
{
    return file.lexically_relative(documents_).generic_string();
}

fs::path DocumentContainer::statePath(const fs::path& file) const
{
    return root_ / ".document-state" / (hashOf(keyOf(file)) + ".json");
}

// Writes the bytes before the state, so a record that claims a local copy is not made for bytes
// that failed to reach the disk. The parent folder must already exist; it is not created here.
void DocumentContainer::write(const fs::path& file, const std::string& bytes) const
{
    std::lock_guard lock(documentsMutex());
    std::error_code missing;
    if (!fs::is_directory(file.parent_path(), missing)) {
        throw DocumentError(DocumentError::noSuchFile, "The folder of \"" + file.filename().string() + "\" doesn't exist.");
    }
    writeBytes(file, bytes);
    writeBytes(statePath(file), json { { "path", keyOf(file) }, { "ubiquitous", true }, { "local", true } }.dump());
    // A copy left from an earlier eviction holds older bytes than those just written. Should it
    // remain, startDownload() still prefers the file in Documents and then removes the copy.
    fs::remove(root_ / ".cloud-copies" / hashOf(keyOf(file)), missing);
}

std::string DocumentContainer::read(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    return readBytes(file);
}

// Removes all the traces of a document and fails only if the file, its state and its cloud copy
// were all absent. An evicted document can thus be removed although it has no local file. Versions
// are deleted too but do not count as proof that the document existed.
void DocumentContainer::remove(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    std::error_code error;
    const bool local = fs::remove(file, error);
    const bool state = fs::remove(statePath(file), error);
    const bool copy = fs::remove(root_ / ".cloud-copies" / hashOf(keyOf(file)), error);
    fs::remove_all(root_ / ".versions" / hashOf(keyOf(file)), error);
    if (!local && !state && !copy) {
        throw DocumentError(DocumentError::noSuchFile, "\"" + file.filename().string() + "\" couldn't be removed because it doesn't exist.");
    }
}

bool DocumentContainer::isUbiquitous(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    return readJson(statePath(file)).value("ubiquitous", false);
}

void DocumentContainer::startDownload(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    json state = readJson(statePath(file));
    if (!state.value("ubiquitous", false)) {
        throw DocumentError(DocumentError::notUbiquitous, "\"" + file.filename().string() + "\" is not an iCloud item.");
    }
    // What is on disk decides, not the recorded flag: a kill between a move and its record leaves
    // the two apart, and a download must then bring the bytes back or say it could not.
    const fs::path copy = root_ / ".cloud-copies" / hashOf(keyOf(file));
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        if (!fs::is_regular_file(copy, error)) {
            throw DocumentError(DocumentError::readNoSuchFile, "\"" + file.filename().string() + "\" couldn't be downloaded because its bytes are missing.");
        }
        // The folder may have gone while the document was evicted. An error here is dropped
        // because the rename below fails anyway if the folder could not be made.
        fs::create_directories(file.parent_path(), error);
        error.clear();
        fs::rename(copy, file, error);
        if (error) {
            throw DocumentError(DocumentError::readUnknown, "\"" + file.filename().string() + "\" couldn't be downloaded.");
        }
        faultPoint("download moved");
    }
    // Reached also when the file was on disk all along, which repairs a flag that still says false
    // after an interrupted eviction or download.
    if (!state.value("local", false)) {
        state["local"] = true;
        writeBytes(statePath(file), state.dump());
    }
    // After a move there is nothing left to remove. This matters when the file was already in
    // Documents and an old copy lay beside it.
    fs::remove(copy, error);
}

void DocumentContainer::evict(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    json state = readJson(statePath(file));
    if (!state.value("ubiquitous", false)) {
        throw DocumentError(DocumentError::notUbiquitous, "\"" + file.filename().string() + "\" is not an iCloud item.");
    }
    const fs::path copy = root_ / ".cloud-copies" / hashOf(keyOf(file));
    std::error_code error;
    // No local file but a cloud copy means the eviction has already happened, so only the flag is
    // corrected and the call succeeds. Evicting twice is therefore no error.
    if (!fs::is_regular_file(file, error)) {
        if (!fs::is_regular_file(copy, error)) {
            throw DocumentError(DocumentError::noSuchFile, "\"" + file.filename().string() + "\" has no bytes to evict.");
        }
        if (state.value("local", false)) {
            state["local"] = false;
            writeBytes(statePath(file), state.dump());
        }
        return;
    }
    // Recorded first: a kill before the move leaves the file where it was, which a read still
    // finds and a download takes back; a failed record (a full disk) moves nothing.
    fs::create_directories(root_ / ".cloud-copies", error);
    state["local"] = false;
    writeBytes(statePath(file), state.dump());
    faultPoint("evict recorded");
    error.clear();
    fs::rename(file, copy, error);
    if (error) {
        // The flag went to false before the move, so a failed move sets it back. The caller gets
        // the error of the move whether or not this second write succeeds.
        state["local"] = true;
        try {
            writeBytes(statePath(file), state.dump());
        } catch (const DocumentError&) {
            // The file stayed; a download records it again.
        }
        throw DocumentError(DocumentError::writeUnknown, "The local copy of \"" + file.filename().string() + "\" couldn't be removed.");
    }
}

// Lists versions by their ".json" descriptions, so bytes without a description do not appear. An
// absent versions folder gives an empty list, and a description without a numeric time or already
// marked resolved is skipped.
std::vector<DocumentVersion> DocumentContainer::unresolvedVersions(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    std::vector<std::pair<std::string, DocumentVersion>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root_ / ".versions" / hashOf(keyOf(file)), error)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const json about = readJson(entry.path());
        if (!about.contains("time") || !about["time"].is_number() || about.value("resolved", false)) {
            continue;
        }
        // Dropping the extension leads from "00000002.json" to "00000002", the file that holds the
        // bytes of the version.
        DocumentVersion version { fs::path(entry.path()).replace_extension(), std::nullopt, dateFromUnixSeconds(about["time"].get<double>()) };
        if (about.contains("origin") && about["origin"].is_string()) {
            version.origin = about["origin"].get<std::string>();
        }
        found.emplace_back(entry.path().filename().string(), std::move(version));
    }
    // Directory order is arbitrary. The names are padded with zeros, so sorting them as text
    // follows their numbers: 00000002 comes before 00000010.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DocumentVersion> versions;
    for (auto& [name, version] : found) {
        versions.push_back(std::move(version));
    }
    return versions;
}

void DocumentContainer::addConflictVersion(const fs::path& file, const std::string& bytes,
    const std::optional<std::string>& origin, Date modificationDate) const
{
    std::lock_guard lock(documentsMutex());
    const fs::path folder = root_ / ".versions" / hashOf(keyOf(file));
    fs::create_directories(folder);
    // Counts entries, not versions. Each complete version has two files, so the first is named
    // 00000000, the next 00000002 and then 00000004.
    std::size_t count = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder, error)) {
        ++count;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%08zu", count);
    // The bytes go first and the description last, because unresolvedVersions() goes by
    // descriptions: an interruption in between leaves a version that is not listed instead of one
    // without bytes.
    writeBytes(folder / name, bytes);
    json about = { { "time", unixSeconds(modificationDate) } };
    if (origin) {
        about["origin"] = *origin;
    }
    writeBytes(folder / (std::string(name) + ".json"), about.dump());
}

// Marks the descriptions before deleting anything, so if the deletion stops halfway,
// unresolvedVersions() skips what is left. With no versions folder there is nothing to do and the
// call succeeds.
void DocumentContainer::resolve(const fs::path& file) const
{
    std::lock_guard lock(documentsMutex());
    const fs::path folder = root_ / ".versions" / hashOf(keyOf(file));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") {
            json about = readJson(entry.path());
            about["resolved"] = true;
            writeBytes(entry.path(), about.dump());
        }
    }
    fs::remove_all(folder, error);
    if (error) {
        throw DocumentError(DocumentError::writeUnknown, "The other versions of \"" + file.filename().string() + "\" couldn't be removed.");
    }
}

std::string DocumentContainer::handleOf(const DocumentVersion& version)
{
    return "file://" + version.file.string();
}

std::optional<fs::path> DocumentContainer::versionFile(const std::string& handle) const
{
    constexpr std::string_view scheme = "file://";
    if (!handle.starts_with(scheme) || handle.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // The path is normalised and then resolved against ".versions", so a handle cannot use ".." or
    // a link to name a file elsewhere. Whether the file exists is not checked.
    const fs::path file = fs::path(handle.substr(scheme.size())).lexically_normal();
    if (!file.is_absolute() || !isInside(file, root_ / ".versions")) {
        return std::nullopt;
    }
    return file;
}

} // namespace Cloud
