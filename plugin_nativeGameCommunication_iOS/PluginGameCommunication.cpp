/*
 * Records each chosen level and, when the bridge has a notification centre, tells the game about
 * it. postMenuSelection does the recording and picks the thread; postMenuSelectionNow fetches the
 * levels, finds the pattern image and posts the message.
 */
#include "PluginGameCommunication.h"

#include <cstdio>

#include "BridgeMessage.h"
#include "GameLevelAssetsProvider.h"
#include "MenuText.h"
#include "PatternMessage.h"
#include "RequestGameLevelsNotification.h"

PluginGameCommunication::PluginGameCommunication(Environment environment)
    : environment_(std::move(environment))
{
}

const std::shared_ptr<PluginGameCommunication>& PluginGameCommunication::shared()
{
    // The levels request is waited for, so the lookup of the pattern starts only once it has
    // finished, and the checked dates are left uncleared.
    static const auto bridge = std::make_shared<PluginGameCommunication>(Environment {
        [] { RequestGameLevelsNotification::shared().requestLevels("", false).wait(); },
        [](const std::string& id) { return GameLevelAssetsProvider::shared()->patternURL(id); },
        &Kit::NotificationCenter::defaultCenter(),
        Kit::TaskPool::shared(),
    });
    return bridge;
}

void PluginGameCommunication::postMenuSelection(const std::string& path)
{
    {
        // The lock covers only the list, so it is not held while levels are fetched or the
        // notification is posted.
        std::lock_guard lock(mutex_);
        posted_.push_back(path);
    }
    if (!environment_.center)
        return;
    // Without a pool that runs tasks elsewhere the work happens here, and an exception reaches the
    // caller.
    if (!environment_.pool || environment_.pool->isInline()) {
        postMenuSelectionNow(path);
        return;
    }
    // The shared bridge lives for the whole process, so the task may hold it plainly.
    environment_.pool->post([this, path] { postMenuSelectionNow(path); });
}

bool PluginGameCommunication::postMenuSelectionNow(const std::string& path)
{
    if (environment_.requestCurrentLevels)
        environment_.requestCurrentLevels();
    const auto url = environment_.patternURL ? environment_.patternURL(path) : std::nullopt;
    if (!url || !environment_.center)
        return false;
    // The pattern is looked up by the whole path, but the game gets only the last component as the
    // id: "x/y" is sent as "y".
    const std::string text = PatternMessage { lastPathComponent(path), url->string() }.encoded();
    std::printf("%s\n", text.c_str());
    environment_.center->post(BridgeMessage::notificationName,
        { { BridgeMessage::messageKey, text }, { BridgeMessage::typeKey, "swiftMenuSelection" },
            { BridgeMessage::fromKey, BridgeMessage::fromMenu } });
    return true;
}

std::vector<std::string> PluginGameCommunication::postedSelections() const
{
    std::lock_guard lock(mutex_);
    return posted_;
}
