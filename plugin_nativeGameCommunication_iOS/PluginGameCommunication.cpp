#include "PluginGameCommunication.h"

const std::shared_ptr<PluginGameCommunication>& PluginGameCommunication::shared()
{
    static const auto bridge = std::make_shared<PluginGameCommunication>();
    return bridge;
}

void PluginGameCommunication::postMenuSelection(const std::string& path)
{
    std::lock_guard lock(mutex_);
    posted_.push_back(path);
}

std::vector<std::string> PluginGameCommunication::postedSelections() const
{
    std::lock_guard lock(mutex_);
    return posted_;
}
