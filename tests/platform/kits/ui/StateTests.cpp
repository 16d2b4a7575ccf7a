// State identity: view state and models survive rebuilds by identity, explicit ids keep their own, repeated ids
// do not collide, and what a view kept goes when the view does.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// A counter whose count is view state: each tap adds one.
struct Counter {
    // The name is part of both the text and the explicit id. Tests find a counter by its words,
    // such as "b 2", while its count follows the id.
    std::string name;
    View body(Context& context) const
    {
        // The 0 is used only when this identity has no state yet. Later builds get the stored
        // count back.
        auto count = context.state(0);
        return Button([count] { count.set(*count + 1); }, Text(name + " " + std::to_string(*count))).id("counter-" + name);
    }
};

// The number of living objects tells whether a model was released. It is shared by all tests in
// the process, so each test that makes models ends by checking that it is back at 0.
struct Model {
    static inline int alive = 0;
    Model() { ++alive; }
    ~Model() { --alive; }
    int value = 0;
};

struct ModelView {
    View body(Context& context) const
    {
        // The function that makes the model runs only for an identity that has none yet.
        auto model = context.stateObject<Model>([] { return std::make_shared<Model>(); });
        // Every build adds one, so the number counts the builds that one model has lived through:
        // "model 2" is the same model built twice, and "model 1" is a new one.
        return Text("model " + std::to_string(++model->value));
    }
};

class StateTest : public ::testing::Test {
protected:
    Kit::MainQueue queue;
};

TEST_F(StateTest, StateSurvivesRebuildsAndFollowsExplicitIds)
{
    auto order = std::make_shared<std::vector<std::string>>(std::vector<std::string> { "a", "b" });
    auto extra = std::make_shared<bool>(false);
    TestHost test([order, extra] {
        std::vector<View> rows;
        // An optional view keeps its place, as a conditional does.
        rows.push_back(*extra ? Text("header") : EmptyView());
        // The first function gives each item its identity and the second its view. As the strings
        // are their own keys, a counter is matched by name and not by position.
        rows.push_back(ForEach(
            *order, [](const std::string& s) { return s; }, [](const std::string& s) { return Counter { s }; }));
        return VStack(StackOptions {}, std::move(rows));
    },
        { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    test.tapText("b 0");
    // The count is part of the label, so the second tap has to look for "b 1".
    test.tapText("b 1");
    test.tapText("a 0");
    EXPECT_NO_THROW(test.findText("b 2"));

    // Reordered, with a new view in front: each counter keeps its own count.
    *order = { "c", "b", "a" };
    *extra = true;
    test.host().markDirty();
    test.drain();
    EXPECT_NO_THROW(test.findText("b 2"));
    EXPECT_NO_THROW(test.findText("a 1"));
    EXPECT_NO_THROW(test.findText("c 0"));

    // Gone and back: the state went with the view.
    *order = { "a" };
    test.host().markDirty();
    test.drain();
    *order = { "a", "b" };
    test.host().markDirty();
    test.drain();
    // The build without b dropped its state, so b starts again at 0, while a was there throughout
    // and keeps its 1.
    EXPECT_NO_THROW(test.findText("b 0"));
    EXPECT_NO_THROW(test.findText("a 1"));
}

TEST_F(StateTest, RepeatedExplicitIdsKeepSeparateState)
{
    TestHost test([] {
        // Both views ask for the same id. The tap on x must leave y at 0, so the host has to tell
        // them apart by more than the id.
        return VStack(View(Counter { "x" }).id("same"), View(Counter { "y" }).id("same"));
    },
        { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    test.tapText("x 0");
    EXPECT_NO_THROW(test.findText("x 1"));
    EXPECT_NO_THROW(test.findText("y 0"));
}

TEST_F(StateTest, ModelsAreMadeOncePerIdentityAndReleasedWithTheView)
{
    auto shown = std::make_shared<bool>(true);
    {
        TestHost test([shown] { return *shown ? View(ModelView {}) : EmptyView(); }, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
        EXPECT_EQ(Model::alive, 1);
        test.host().markDirty();
        test.drain();
        EXPECT_NO_THROW(test.findText("model 2"));
        EXPECT_EQ(Model::alive, 1);
        *shown = false;
        test.host().markDirty();
        test.drain();
        // The model goes with the rebuild that leaves its view out, while the host lives on. The
        // check after the block covers the other way, the end of the host itself.
        EXPECT_EQ(Model::alive, 0);
        *shown = true;
        test.host().markDirty();
        test.drain();
        EXPECT_NO_THROW(test.findText("model 1"));
    }
    EXPECT_EQ(Model::alive, 0);
}

TEST_F(StateTest, ClosingASheetReleasesTheModelsOfItsContent)
{
    struct Presenter {
        View body(Context& context) const
        {
            // The flag starts as true, so the sheet and its model exist from the first build.
            auto shown = context.state(true);
            return Button("Close", [shown] { shown.set(false); }).sheet(shown.binding(), [] { return VStack(View(ModelView {}), Button("Done", [] {})); });
        }
    };
    {
        TestHost test([] { return Presenter {}; }, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
        EXPECT_EQ(Model::alive, 1);
        EXPECT_NO_THROW(test.findText("model 1"));
        test.host().setSize(390, 844, 1);
        test.drain();
        EXPECT_EQ(Model::alive, 1) << "a rebuild keeps the sheet's model";
        // The sheet covers the presenter: its binding closes it.
        ASSERT_EQ(test.host().presentations().size(), 1u);
        // The Close button lies under the sheet and cannot be tapped, so the test writes false
        // through the binding that the host holds for the presentation.
        test.host().presentations().front().presentation.isPresented.set(false);
        test.drain();
        EXPECT_EQ(test.host().layers().size(), 1u);
        EXPECT_EQ(Model::alive, 0);
    }
    EXPECT_EQ(Model::alive, 0);
}

TEST_F(StateTest, APublishedValueRebuildsTheHostOnTheMainQueue)
{
    // Declared before the host and so destroyed after it, since the view keeps a pointer to it.
    Kit::Published<int> published(queue, 1);
    struct Observer {
        Kit::Published<int>* value;
        View body(Context& context) const
        {
            // This ties the host to the value. Reading it with get alone would show the number but
            // give the host no notice of a later change.
            context.observe(*value);
            return Text("value " + std::to_string(value->get()));
        }
    };
    TestHost test([&] { return Observer { &published }; }, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    EXPECT_NO_THROW(test.findText("value 1"));
    published.set(2);
    // Setting the value only posts a notice. Draining the main queue marks the host dirty, and the
    // new text appears with the rebuild after that, so the three steps are checked one by one.
    EXPECT_FALSE(test.host().isDirty());
    queue.drain();
    EXPECT_TRUE(test.host().isDirty());
    test.drain();
    EXPECT_NO_THROW(test.findText("value 2"));
}

TEST_F(StateTest, BindingsWriteThroughToTheOwner)
{
    struct Parent {
        View body(Context& context) const
        {
            auto on = context.state(false);
            const Binding<bool> binding = on.binding();
            // The action holds the binding and not the value, so it reads the flag when tapped.
            // That is why the second flip finds true and turns it off.
            return VStack(Text(*on ? "on" : "off"), Button("flip", [binding] { binding.set(!binding.get()); }));
        }
    };
    TestHost test([] { return Parent {}; }, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    test.tapText("flip");
    EXPECT_NO_THROW(test.findText("on"));
    test.tapText("flip");
    EXPECT_NO_THROW(test.findText("off"));
    EXPECT_EQ(Binding<int>::constant(4).get(), 4);
}

TEST_F(StateTest, ConditionalTransformCallsItsTransformOnlyWhenTheConditionHolds)
{
    int calls = 0;
    View plain = Text("x").if_(false, [&](View v) {
        ++calls;
        return std::move(v).padding(4);
    });
    // The condition is settled while the view is being made: no host exists here, and the count is
    // already final.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(plain.node()->mods.padding);
    View padded = Text("x").if_(true, [&](View v) {
        ++calls;
        return std::move(v).padding(4);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(padded.node()->mods.padding);
}

} // namespace
