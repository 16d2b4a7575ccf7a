// Drives the download screen for one level request: plays the level at once when its pattern is
// on the device, else looks the level up and downloads its assets with progress, then hands the
// level to the game and closes the screen. Leaving the screen tells the game "menu". The game hears
// exactly one answer: the selection or "menu".
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Color.h"
#include "GameLevel.h"
#include "GameLevelAssetsStatus.h"
#include "MenuServices.h"
#include "Published.h"

class DownloadViewModel : public std::enable_shared_from_this<DownloadViewModel> {
public:
    static std::shared_ptr<DownloadViewModel> make(MenuServices services);
    DownloadViewModel(const DownloadViewModel&) = delete;
    DownloadViewModel& operator=(const DownloadViewModel&) = delete;

    // The downloaded share in whole percent, "" before the first report.
    Kit::Published<std::string> p;
    Kit::Published<std::optional<GameLevel>> gameLevel;
    // The level's accent colour; absent stands for the primary colour of the colour scheme.
    Kit::Published<std::optional<UI::Color>> color;
    Kit::Published<bool> error;
    Kit::Published<bool> dismiss;

    std::string folder() const;
    bool isCancelled() const { return isCancelled_.load(); }

    // Both return at once; the work runs on the pool.
    void start(const std::string& id);
    // Cancels the request and tells the game "menu" unless it has its level already.
    void cancel();

    // On the main queue.
    void updateProgress(double progress);
    void setGameLevel(std::optional<GameLevel> level) { gameLevel.set(std::move(level)); }
    void setColor(std::optional<UI::Color> value) { color.set(value); }
    void setError(bool value) { error.set(value); }
    void setDismiss(bool value) { dismiss.set(value); }

    // The game's answer to a request it will not see played; sent once at most.
    void sendMenuMessage();
    // Block the calling task; failures propagate.
    void play(const std::string& id);
    void download(const std::string& id);

    // "0" … "100" for a fraction; a value without a whole percentage is clamped into that range.
    static std::string percentText(double progress);

private:
    explicit DownloadViewModel(MenuServices services);
    void onStatus(const GameLevelAssetsStatus& status);
    template <class Call>
    void onMain(Call call)
    {
        services_.mainQueue->post([self = shared_from_this(), call = std::move(call)]() mutable { call(*self); });
    }

    // Which answer the game has had.
    enum class Answer { none,
        selection,
        menu };

    const MenuServices services_;
    mutable std::mutex folderMutex_;
    std::string folder_;
    std::atomic<bool> isCancelled_ { false };
    // Set by the screen's buttons: no selection may follow.
    std::atomic<bool> leaving_ { false };
    std::atomic<Answer> answer_ { Answer::none };
};
