/*
 * Fills one MenuServices with the app's shared providers and a post function that reaches the game
 * through a notification; queue, clock and pool keep the struct's defaults.
 */
#include "MenuServices.h"

#include "BridgeMessage.h"
#include "NotificationCenter.h"

MenuServices MenuServices::shared()
{
    MenuServices services;
    services.catalogue = GameLevelProvider::shared();
    services.assets = GameLevelAssetsProvider::shared();
    // Reads services.assets, so it must come after that assignment.
    services.thumbnails = std::make_shared<GalleryThumbnailProvider>(services.assets);
    services.network = NetworkAvailability::shared();
    services.bridge = PluginGameCommunication::shared();
    services.post = &MenuServices::postToGame;
    return services;
}

void MenuServices::postToGame(const std::string& type, const std::string& message)
{
    Kit::NotificationCenter::defaultCenter().post(BridgeMessage::notificationName,
        { { BridgeMessage::typeKey, type }, { BridgeMessage::messageKey, message }, { BridgeMessage::fromKey, BridgeMessage::fromMenu } });
}
