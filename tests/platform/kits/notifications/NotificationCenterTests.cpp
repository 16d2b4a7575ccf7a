/*
 * Exercises a notification centre from outside: observers register a callback under a name, post
 * runs the callbacks for that name on the calling thread, and they leave by token, by owner or
 * from inside their own call. The tests build a fresh center apiece, and the lambdas write into
 * locals captured by reference.
 */
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

using Kit::Notification;
using Kit::NotificationCenter;

TEST(NotificationCenter, DeliversByNameOnThePostingThreadInOrder)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    std::thread::id deliveredOn;
    center.addObserver("A", nullptr, [&](const Notification& note) {
        seen.push_back(*note.value("k"));
        deliveredOn = std::this_thread::get_id();
    });
    center.addObserver("B", nullptr, [&](const Notification&) { seen.push_back("wrong"); });
    std::thread poster([&] {
        center.post("A", { { "k", "1" } });
        center.post("A", { { "k", "2" } });
        // Holds because post has run the observer by the time it returns.
        EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    });
    poster.join();
    EXPECT_EQ(seen, (std::vector<std::string> { "1", "2" }));
}

TEST(NotificationCenter, RemovesOneRegistrationOrAllOfAnOwner)
{
    NotificationCenter center;
    int owner = 0;
    int calls = 0;
    auto token = center.addObserver("A", nullptr, [&](const Notification&) { ++calls; });
    center.addObserver("A", &owner, [&](const Notification&) { ++calls; });
    center.addObserver("B", &owner, [&](const Notification&) { ++calls; });
    center.removeObservers(&owner);
    center.post("B", {});
    // The owner's two registrations are gone, so B adds nothing and A brings calls to 1.
    center.post("A", {});
    EXPECT_EQ(calls, 1);
    center.removeObserver(token);
    center.post("A", {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("A"), 0u);
}

TEST(NotificationCenter, AnObserverMayRemoveItselfWhileBeingCalled)
{
    NotificationCenter center;
    int calls = 0;
    // Declared ahead of the registration because the lambda reads it by reference, after
    // addObserver has assigned it.
    NotificationCenter::Token token = 0;
    token = center.addObserver("A", nullptr, [&](const Notification&) {
        ++calls;
        center.removeObserver(token);
    });
    center.post("A", {});
    center.post("A", {});
    EXPECT_EQ(calls, 1);
}
