// The cards find only the previews shipped in the fixture bundle, so no cloud wait stalls a frame.
// A gallery screen hosted by the UI kit's test host over the shared levels fixture, on a phone or
// a tablet, with the app's drawn artwork; the view model is the test's, so its state can be read.
#pragma once

#include <memory>
#include <optional>

#include "GalleryFixture.h"
#include "GalleryTabs.h"
#include "GalleryView.h"
#include "Testing.h"

namespace ScreenTest {

enum class Device { phone,
    tablet };

inline UI::Environment environmentOf(Device device, UI::Orientation orientation = UI::Orientation::portrait)
{
    UI::Environment environment;
    environment.orientation = orientation;
    if (device == Device::tablet) {
        environment.idiom = UI::DeviceIdiom::pad;
        environment.screenWidth = UI::isLandscape(orientation) ? 1180 : 820;
        environment.screenHeight = UI::isLandscape(orientation) ? 820 : 1180;
    }
    return environment;
}

class GalleryScreenFixture : public GalleryTest::GalleryFixture {
public:
    GalleryScreenFixture()
    {
        options.assets = std::make_shared<UI::AssetCatalog>();
        options.assets->addFolder(MENU_ASSETS);
        options.clock = clock;
        options.queue = &mainQueue;
    }

    // Hosts the root and lets the first refresh and the activation second pass; a size stands for
    // the device's own (a smaller phone).
    UI::Testing::TestHost& show(std::function<UI::View()> root, Device device = Device::phone,
        UI::Orientation orientation = UI::Orientation::portrait, std::optional<UI::Size> size = {})
    {
        auto environment = environmentOf(device, orientation);
        if (size) {
            environment.screenWidth = size->width;
            environment.screenHeight = size->height;
        }
        // The root appears once its dismissal is counted, so a screen that closes at once is heard.
        auto counted = std::make_shared<bool>(false);
        host = std::make_unique<UI::Testing::TestHost>([root = std::move(root), counted] { return *counted ? root() : UI::Spacer(); },
            UI::Size { environment.screenWidth, environment.screenHeight }, 1, environment, options);
        host->host().setDismissHandler([this] { ++dismissals; });
        *counted = true;
        host->host().markDirty();
        settle();
        return *host;
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            host->drain();
            drainAll();
        }
        clock->advance(std::chrono::milliseconds(1100));
        for (int i = 0; i < 3; ++i) {
            host->drain();
            drainAll();
        }
    }

    GalleryView galleryOf(GalleryOption option, Settings settings = {})
    {
        if (!model)
            model = makeModel();
        auto shown = model;
        return GalleryView { std::move(option), std::move(settings), showLoad.binding(), search.binding(), false, { 20, 20, 40, 20 },
            [shown] { return shown; }, [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); }, documents };
    }

    // A text's string as shown.
    std::string textOf(const std::string& id) { return host->findId(id).text; }

    struct Flag {
        bool value = false;
        UI::Binding<bool> binding()
        {
            return { [this] { return value; }, [this](bool v) { value = v; } };
        }
    };
    struct Text {
        std::string value;
        UI::Binding<std::string> binding()
        {
            return { [this] { return value; }, [this](std::string v) { value = std::move(v); } };
        }
    };

    UI::HostOptions options;
    std::shared_ptr<GalleryViewModel> model;
    Flag showLoad;
    Text search;
    int dismissals = 0;
    std::unique_ptr<UI::Testing::TestHost> host;
};

} // namespace ScreenTest
