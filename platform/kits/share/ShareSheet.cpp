// The sheet's state is guarded by one mutex; services, the presenter and completions run
// outside it, so that a completion may present the next sheet.
#include "ShareSheet.h"

#include <algorithm>

namespace Kit {

namespace {

bool has(const ShareRequest& request, ShareItem::Kind kind)
{
    return std::any_of(request.items.begin(), request.items.end(), [kind](const ShareItem& item) { return item.kind == kind; });
}

// Images are skipped because their value is a file path, not words to share. The newline goes in
// only once there is text before it, so "a" and "b" give "a\nb", and an empty first item adds no
// leading blank line.
std::string joinedText(const std::vector<ShareItem>& items)
{
    std::string text;
    for (const ShareItem& item : items) {
        if (item.kind == ShareItem::image) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += item.value;
    }
    return text;
}

} // namespace

ShareSheet& ShareSheet::shared()
{
    static ShareSheet sheet;
    return sheet;
}

void ShareSheet::setServices(Services services)
{
    std::lock_guard<std::mutex> lock(mutex_);
    services_ = std::move(services);
}

void ShareSheet::setPresenter(std::function<void()> changed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    presenter_ = std::move(changed);
}

void ShareSheet::setTablet(bool tablet)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tablet_ = tablet;
}

bool ShareSheet::isTablet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tablet_;
}

// Builds the full offer in a fixed order, then strikes out the excluded types, so a request's
// exclusions never reorder the rest. A single link yields Copy, Mail and Open Link; excluding Mail
// leaves Copy and Open Link. It takes no lock, which lets callers use it while they hold the
// mutex.
std::vector<ShareActivity> ShareSheet::activitiesFor(const ShareRequest& request)
{
    std::vector<ShareActivity> offered;
    const bool words = has(request, ShareItem::text) || has(request, ShareItem::url);
    if (words) {
        offered.push_back({ copyActivity, "Copy" });
        offered.push_back({ mailActivity, "Mail" });
    }
    if (has(request, ShareItem::url)) {
        offered.push_back({ openLinkActivity, "Open Link" });
    }
    if (has(request, ShareItem::image)) {
        offered.push_back({ saveImageActivity, "Save Image" });
    }
    const auto excluded = [&request](const ShareActivity& activity) {
        return std::find(request.excludedActivities.begin(), request.excludedActivities.end(), activity.type)
            != request.excludedActivities.end();
    };
    offered.erase(std::remove_if(offered.begin(), offered.end(), excluded), offered.end());
    return offered;
}

std::string ShareSheet::mailURL(const std::vector<ShareItem>& items)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "mailto:?body=";
    // The bytes must be unsigned: a negative char would make c >> 4 a negative index into hex.
    // Bytes outside the unreserved set become %XX, so a newline gives %0A and a two-byte character
    // C3 A9 gives %C3%A9.
    for (unsigned char c : joinedText(items)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'
            || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void ShareSheet::present(ShareRequest request, Completion completion)
{
    // This comes before the lock is taken, since cancel() locks the mutex itself. The earlier
    // completion hears its cancellation before the new request is stored.
    if (isOpen()) {
        cancel();
    }
    std::function<void()> presenter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The record takes its copy first, because the next line moves the request away.
        shown_.push_back(request);
        open_ = std::move(request);
        completion_ = std::move(completion);
        presenter = presenter_;
    }
    if (presenter) {
        presenter();
    }
}

bool ShareSheet::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.has_value();
}

std::optional<ShareRequest> ShareSheet::openRequest() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

std::vector<ShareActivity> ShareSheet::openActivities() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ ? activitiesFor(*open_) : std::vector<ShareActivity> {};
}

bool ShareSheet::choose(const std::string& activityType)
{
    ShareRequest request;
    Services services;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            return false;
        }
        // The type is checked against the same list that openActivities() returns, so an excluded
        // or unfitting activity is refused and the sheet stays open.
        const std::vector<ShareActivity> offered = activitiesFor(*open_);
        if (std::none_of(offered.begin(), offered.end(), [&](const ShareActivity& a) { return a.type == activityType; })) {
            return false;
        }
        request = *open_;
        services = services_;
    }
    // The activity runs first, as an argument, so the sheet still counts as open while its service
    // works.
    close(activityType, perform(request, activityType, services));
    return true;
}

void ShareSheet::cancel()
{
    // With no sheet open nothing happens, so the presenter isn't called for a close that changed
    // nothing.
    if (isOpen()) {
        close("", false);
    }
}

bool ShareSheet::perform(const ShareRequest& request, const std::string& type, const Services& services)
{
    if (type == copyActivity) {
        const std::string text = joinedText(request.items);
        {
            // The text is recorded before the service runs, and so even when there is no service
            // or it fails.
            std::lock_guard<std::mutex> lock(mutex_);
            copied_ = text;
        }
        // Copying without a connected service counts as completed, whereas mail, links and images
        // need theirs to succeed.
        return !services.copyText || services.copyText(text);
    }
    if (type == mailActivity) {
        return services.openURL && services.openURL(mailURL(request.items));
    }
    bool done = false;
    for (const ShareItem& item : request.items) {
        if (type == openLinkActivity && item.kind == ShareItem::url) {
            // The service call stands before "|| done" so that short-circuiting can't skip later
            // items. With three images of which the second fails, all three are tried and the
            // result is true.
            done = (services.openURL && services.openURL(item.value)) || done;
        } else if (type == saveImageActivity && item.kind == ShareItem::image) {
            done = (services.saveImage && services.saveImage(item.value)) || done;
        }
    }
    return done;
}

void ShareSheet::close(const std::string& type, bool completed)
{
    Completion completion;
    std::function<void()> presenter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The state is cleared before any callback, so a completion that presents again finds no
        // open sheet and its new request isn't wiped afterwards.
        open_.reset();
        completion = std::move(completion_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        completion_ = nullptr;
        presenter = presenter_;
    }
    // The presenter hears of the closing first; were the completion to open another sheet before
    // that, the two notices would arrive in the wrong order.
    if (presenter) {
        presenter();
    }
    if (completion) {
        completion(type, completed);
    }
}

std::vector<ShareRequest> ShareSheet::shown() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

std::string ShareSheet::copiedText() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return copied_;
}

} // namespace Kit
