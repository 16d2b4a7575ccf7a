// A tap on a gallery card: ignored until the gallery is active, the lock alert, the offline alert,
// or the view model's open, which posts the selection to the game through the bridge.
#include "GalleryFixture.h"
#include "GalleryItemTap.h"

using GalleryScreen::TapOutcome;
using GalleryTest::GalleryFixture;
using Lines = std::vector<std::string>;

namespace {

class GalleryTapTest : public ::testing::Test, protected GalleryFixture {
protected:
    GalleryTapTest()
    {
        model = makeModel();
        idsAfterReload(*model, GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef" }));
        model->activateGallery();
        drainAll();
    }

    GalleryItem shown(const std::string& id)
    {
        for (const auto& item : model->galleryItems.get()) {
            if (item.id == id)
                return item;
        }
        throw std::runtime_error("not shown: " + id);
    }

    std::shared_ptr<GalleryViewModel> model;
};

} // namespace

TEST_F(GalleryTapTest, OutcomeByLockNetworkAndPlace)
{
    Settings settings;
    settings.locked = { "Kai--Reef" };
    EXPECT_EQ(GalleryScreen::itemTapped(*model, settings, shown("Kai--Reef")), TapOutcome::lockedAlert);
    EXPECT_TRUE(bridge->postedSelections().empty());

    network->reportPath(false);
    EXPECT_EQ(GalleryScreen::itemTapped(*model, Settings {}, shown("Kai--Reef")), TapOutcome::offlineAlert);
    EXPECT_TRUE(bridge->postedSelections().empty());

    // On the device the pattern opens offline too: its selection goes to the game and the screen closes.
    EXPECT_EQ(GalleryScreen::itemTapped(*model, Settings {}, shown("PainterJo--Harbour")), TapOutcome::opened);
    drainAll();
    EXPECT_EQ(bridge->postedSelections(), Lines { "painter-jo/PainterJo--Harbour" });
    EXPECT_TRUE(model->dismiss.get());
}

TEST_F(GalleryTapTest, TapsBeforeActivationAreIgnored)
{
    auto fresh = makeModel();
    idsAfterReload(*fresh, GalleryOption::listOf({ "PainterJo--Harbour" }));
    ASSERT_FALSE(fresh->galleryActive.get());
    EXPECT_EQ(GalleryScreen::itemTapped(*fresh, Settings {}, fresh->galleryItems.get().front()), TapOutcome::ignored);
    drainAll();
    EXPECT_TRUE(bridge->postedSelections().empty());
}
