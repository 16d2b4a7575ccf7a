// A menu host that records what is presented and dismissed, with an optional controller flag.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "MenuHost.h"

// Keeps shared ownership of each screen it is handed, so a test can still inspect a screen after
// its dismissal. The two lists only grow, in call order, while the current screen is tracked
// separately.
class RecordingMenuHost : public MenuHost {
public:
    void present(std::shared_ptr<const MenuScreen> screen) override
    {
        presented.push_back(screen);
        shown = screen;
    }
    void dismiss(const std::shared_ptr<const MenuScreen>& screen) override
    {
        dismissed.push_back(screen);
        // Dismissing an older screen must not clear a newer one presented since.
        if (shown == screen)
            shown.reset();
    }
    std::optional<bool> controllerUserInteractionEnabled() const override { return controllerFlag; }
    void setControllerUserInteractionEnabled(bool enabled) override { controllerFlag = enabled; }

    std::vector<std::shared_ptr<const MenuScreen>> presented;
    std::vector<std::shared_ptr<const MenuScreen>> dismissed;
    std::shared_ptr<const MenuScreen> shown;
    // Empty until a test or a caller sets it, which differs from a stored false.
    std::optional<bool> controllerFlag;
};
