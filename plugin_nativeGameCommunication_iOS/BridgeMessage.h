// The names of the one notification that carries messages between the game and the menus.
#pragma once

namespace BridgeMessage {

inline constexpr const char* notificationName = "PluginGameCommunication";
inline constexpr const char* orientationNotificationName = "ChangeOrientation";
inline constexpr const char* typeKey = "type";
inline constexpr const char* messageKey = "message";
inline constexpr const char* fromKey = "from";
inline constexpr const char* fromLua = "luaCode";
inline constexpr const char* fromMenu = "swift";

} // namespace BridgeMessage
