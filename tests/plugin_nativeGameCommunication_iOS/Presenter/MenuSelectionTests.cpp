/*
 * Checks the JSON form of a pattern message and the way a menu selection becomes a notification.
 * The message tests need only the encoder and decoder. The selection test builds a bridge through
 * its fixture, whose closures count level requests and supply image paths, then reads the posted
 * notifications and the printed text. The task pool is inline, so the assertions follow the calls
 * without waiting.
 */
#include "PatternMessage.h"
#include "PluginGameCommunication.h"

#include <gtest/gtest.h>

namespace {

TEST(PatternMessage, EscapesEverySlashAndDecodesBackToThePlainPath)
{
    const PatternMessage message { "a--b", "/cache/Levels/a--b/tile-assets/pattern.png" };
    const auto text = message.encoded();
    // The raw string holds one backslash before each slash, so the comparison is byte for byte,
    // key order included.
    EXPECT_EQ(text, R"({"id":"a--b","image":"\/cache\/Levels\/a--b\/tile-assets\/pattern.png"})");
    EXPECT_EQ(PatternMessage::decoded(text), message);
}

TEST(PatternMessage, DecodingNeedsBothKeysAsText)
{
    for (const char* text : { R"({"id":"a"})", R"({"id":"a","image":3})", "[]", "nope" })
        EXPECT_ANY_THROW(PatternMessage::decoded(text)) << text;
}

struct SelectionFixture : ::testing::Test {
    std::shared_ptr<PluginGameCommunication> make()
    {
        return std::make_shared<PluginGameCommunication>(PluginGameCommunication::Environment {
            [this] { ++levelRequests; },
            [this](const std::string& id) -> std::optional<std::filesystem::path> {
                // An id with this ending stands for a level without a pattern: its request is
                // counted, but nothing is posted or printed.
                if (id.ends_with("missing"))
                    return std::nullopt;
                return std::filesystem::path("/cache") / id / "pattern.png";
            },
            &center, Kit::TaskPool::makeInline() });
    }

    Kit::NotificationCenter center;
    int levelRequests = 0;
};

TEST_F(SelectionFixture, PostsTheLastComponentOfTheIdWithItsPatternPath)
{
    std::vector<Kit::Notification> posted;
    center.addObserver("PluginGameCommunication", nullptr, [&](const Kit::Notification& note) { posted.push_back(note); });
    auto bridge = make();
    ::testing::internal::CaptureStdout();
    bridge->postMenuSelection("a--b");
    bridge->postMenuSelection("folder/c--d");
    bridge->postMenuSelection("folder/missing");
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(levelRequests, 3);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(*posted[0].value("type"), "swiftMenuSelection");
    EXPECT_EQ(*posted[0].value("from"), "swift");
    EXPECT_EQ(PatternMessage::decoded(*posted[0].value("message")), (PatternMessage { "a--b", "/cache/a--b/pattern.png" }));
    // The folder is dropped from the id but kept in the path, because the lookup receives the full
    // "folder/c--d".
    EXPECT_EQ(PatternMessage::decoded(*posted[1].value("message")),
        (PatternMessage { "c--d", "/cache/folder/c--d/pattern.png" }));
    EXPECT_EQ(printed, *posted[0].value("message") + "\n" + *posted[1].value("message") + "\n");
}

} // namespace
