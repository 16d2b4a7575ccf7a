// What the HTTP back end's calls share: the pooled easy handle with its common options, the sinks
// that take an answer's bytes, and the reading of the server's error answers.
#pragma once

#include "AtomicFile.h"
#include "ContentHash.h"
#include "HttpDatabase.h"
#include "RecordJson.h"

#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <utility>
#include <string>

namespace Cloud {

struct TextSink {
    std::string text;
    std::size_t limit;
    bool overflowed = false;
};
// Appends to a TextSink; refuses (and marks it) past its limit.
std::size_t appendText(char* data, std::size_t size, std::size_t count, void* user);

struct FileSink {
    std::FILE* file;
    std::uint64_t written = 0;
    std::uint64_t limit;
    // Of the bytes written, so the download is checked without reading its file back.
    ContentDigest digest {};
};
// Writes into a FileSink's file and its digest; refuses past its limit.
std::size_t writeFile(char* data, std::size_t size, std::size_t count, void* user);

using Transfer = std::function<void(curl_off_t downloaded, curl_off_t uploaded)>;
// The transfer-information callback over a Transfer.
int reportTransfer(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);

// A request body's text; a record text that is not UTF-8 is invalidArguments.
std::string dump(const nlohmann::json& body);
// The server's JSON object; anything else is serverRejectedRequest.
nlohmann::json parseAnswer(const std::string& body);

// The server's error form, or a plain failure naming the status.
[[noreturn]] void throwAnswer(long status, const std::string& body);

// An easy handle borrowed from the pool, so connections are reused between calls.
class HttpDatabase::Handle {
public:
    Handle(HttpDatabase& owner, CURL* curl)
        : owner_(owner)
        , curl_(curl)
    {
    }
    Handle(Handle&& other) noexcept
        : owner_(other.owner_)
        , curl_(std::exchange(other.curl_, nullptr))
    {
    }
    ~Handle()
    {
        if (headers_) {
            curl_slist_free_all(headers_);
        }
        if (curl_) {
            curl_easy_reset(curl_);
            std::lock_guard lock(owner_.handlesMutex_);
            owner_.idleHandles_.push_back(curl_);
        }
    }
    CURL* get() const { return curl_; }

    void prepare(const std::string& url, bool authorised, const char* contentType, bool identified = false)
    {
        const auto& options = owner_.options_;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallTimeout.count()));
        headers_ = curl_slist_append(headers_, "Expect:");
        if (contentType) {
            headers_ = curl_slist_append(headers_, (std::string("Content-Type: ") + contentType).c_str());
        }
        if (authorised) {
            headers_ = curl_slist_append(headers_, ("Authorization: Bearer " + options.writeToken).c_str());
        }
        if (identified && !options.userToken.empty()) {
            headers_ = curl_slist_append(headers_, ("X-Cloud-User: " + options.userToken).c_str());
        }
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    }

    // Runs the transfer; a transport failure becomes a network failure.
    long perform()
    {
        const CURLcode code = curl_easy_perform(curl_);
        if (code != CURLE_OK) {
            throw CloudError(ErrorCode::networkFailure, std::string("Network failure: ") + curl_easy_strerror(code));
        }
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    HttpDatabase& owner_;
    CURL* curl_;
    curl_slist* headers_ = nullptr;
};

} // namespace Cloud
