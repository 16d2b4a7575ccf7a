// The share sheet of this host: the activities that fit the shared items, shown over the game
// by whatever presents it (the window's UI, or nothing in a headless run, where it is recorded)
// and answered when the user picks one or cancels. The activities are real: copying text to
// the clipboard, writing a mail in the desktop's mail program, saving images to the photo
// folder and opening links, each through a service the host connects.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kit {

struct ShareItem {
    enum Kind { text,
        url,
        image };
    Kind kind = text;
    // The text, the link's text or the image file's path.
    std::string value;
};

struct ShareRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct ShareRequest {
    std::vector<ShareItem> items;
    std::vector<std::string> excludedActivities;
    // Tablets: the popover points at the anchor (view points) with the permitted arrow bits.
    bool popover = false;
    ShareRect anchor;
    unsigned arrowDirections = 15;
};

struct ShareActivity {
    std::string type;
    std::string title;
};

class ShareSheet {
public:
    // (the chosen activity's type, empty when cancelled; whether it completed)
    using Completion = std::function<void(const std::string& activityType, bool completed)>;
    struct Services {
        std::function<bool(const std::string& text)> copyText;
        std::function<bool(const std::string& imagePath)> saveImage;
        // Opens a URL with the desktop's opener (never through a shell).
        std::function<bool(const std::string& url)> openURL;
    };

    static constexpr const char* copyActivity = "UIActivityTypeCopyToPasteboard";
    static constexpr const char* mailActivity = "UIActivityTypeMail";
    static constexpr const char* saveImageActivity = "UIActivityTypeSaveToCameraRoll";
    // This host's own activity: opening the shared links.
    static constexpr const char* openLinkActivity = "org.orvane.activity.openLink";

    static ShareSheet& shared();

    void setServices(Services services);
    // Runs (on the presenting thread) when a sheet opens or closes.
    void setPresenter(std::function<void()> changed);
    void setTablet(bool tablet);
    bool isTablet() const;

    // Opens the sheet; one already open is cancelled first.
    void present(ShareRequest request, Completion completion);
    bool isOpen() const;
    std::optional<ShareRequest> openRequest() const;
    // What the open sheet offers, in order: those that fit its items and are not excluded.
    std::vector<ShareActivity> openActivities() const;
    // The user picked an activity of the open sheet: it runs, the sheet closes and the
    // completion hears whether it completed. False when no sheet is open or it offers no such one.
    bool choose(const std::string& activityType);
    void cancel();

    // Every sheet presented, in order, and the last text copied (a headless run's record).
    std::vector<ShareRequest> shown() const;
    std::string copiedText() const;

    static std::vector<ShareActivity> activitiesFor(const ShareRequest& request);
    // "mailto:?body=" with the texts and links, percent-encoded.
    static std::string mailURL(const std::vector<ShareItem>& items);

private:
    bool perform(const ShareRequest& request, const std::string& type, const Services& services);
    void close(const std::string& type, bool completed);

    mutable std::mutex mutex_;
    Services services_;
    std::function<void()> presenter_;
    bool tablet_ = false;
    std::optional<ShareRequest> open_;
    Completion completion_;
    std::vector<ShareRequest> shown_;
    std::string copied_;
};

} // namespace Kit
