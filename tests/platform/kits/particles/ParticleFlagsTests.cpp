// The particle flags, group kinds and strengths, each by what it does to particles a game
// would see, beside the same particles without it (and with its setting at 0).

#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vyr::MParticleSystem;
using Vector = MParticleSystem::Vector;

// Sixty steps make one second, so step counts below read as time: 20 steps are a third of a
// second, 240 are four seconds.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.1f;

// A system is released through its own Destroy, not by delete. The tests declare the world before
// the pointer, so the system goes first while its world still exists.
struct SystemDeleter {
    void operator()(MParticleSystem* system) const { system->Destroy(); }
};
using SystemPointer = std::unique_ptr<MParticleSystem, SystemDeleter>;

// The radius passed in is overwritten, so callers set strengths only. The distances in the tests
// rest on this radius: a diameter of 0.2 m and a lattice stride of 0.15 m.
SystemPointer MakeSystem(b2World& world, MParticleSystem::Definition definition = {})
{
    definition.radius = kRadius;
    return SystemPointer(MParticleSystem::Create(world, definition));
}

// Defaults give a block of plain water, 1 m by 1 m, centred on the origin. The sizes are half
// extents, as SetAsBox takes them.
struct Block {
    float x = 0.0f;
    float y = 0.0f;
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    float angularVelocity = 0.0f;
    Vector velocity;
    MParticleSystem::Color color;
};

// Returns the number of particles made. In an empty system those are indices 0 up to that count,
// which is how the tests tell a block from what is added after it.
int MakeBlock(MParticleSystem& system, const Block& block)
{
    b2PolygonShape box;
    box.SetAsBox(block.halfWidth, block.halfHeight);
    const b2Shape* shapes[] = { &box };
    MParticleSystem::GroupDefinition group;
    group.position = Vector { block.x, block.y };
    group.flags = block.flags;
    group.groupFlags = block.groupFlags;
    group.strength = block.strength;
    group.angularVelocity = block.angularVelocity;
    group.linearVelocity = block.velocity;
    group.color = block.color;
    group.shapes = shapes;
    group.shapeCount = 1;
    return system.CreateParticleGroup(group);
}

// Returns the particle's index. It holds until a step removes particles, because the ones that
// remain are then renumbered.
int MakeParticle(MParticleSystem& system, float x, float y, uint32_t flags, Vector velocity = {},
    MParticleSystem::Color color = {})
{
    MParticleSystem::ParticleDefinition particle;
    particle.flags = flags;
    particle.position = Vector { x, y };
    particle.velocity = velocity;
    particle.color = color;
    return system.CreateParticle(particle);
}

// The world moves first, so the particles meet the bodies where they stand at the end of the same
// step. Contacts are not listened to here.
void Step(b2World& world, MParticleSystem& system, int steps)
{
    for (int i = 0; i < steps; ++i) {
        world.Step(kStep, 8, 3);
        system.Step(kStep, nullptr);
    }
}

// Gravity in these tests points to +y, so the upper face of a box lies at y - halfHeight.
b2Body* StaticBox(b2World& world, float x, float y, float halfWidth, float halfHeight)
{
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    body->CreateFixture(&box, 0.0f);
    return body;
}

float Distance(const Vector& a, const Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Mean position over the half-open range from first to last. The range needs at least one particle
// for the result to mean anything.
Vector Centre(const MParticleSystem& system, int first, int last)
{
    Vector c;
    for (int i = first; i < last; ++i) {
        c.x += system.GetPositionBuffer()[i].x / float(last - first);
        c.y += system.GetPositionBuffer()[i].y / float(last - first);
    }
    return c;
}

// The largest change of any two particles' distance from what it was, over the first count.
float LargestStretch(const std::vector<Vector>& before, const MParticleSystem& system, int count)
{
    // Pair distances do not change when the whole set moves or turns, so a rigid motion measures 0
    // and only deformation counts. Both sets must keep the same index for the same particle, so no
    // particle may be removed between the two readings.
    float largest = 0.0f;
    const Vector* now = system.GetPositionBuffer();
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            largest = std::max(largest, std::fabs(Distance(now[i], now[j]) - Distance(before[i], before[j])));
        }
    }
    return largest;
}

// A copy, because stepping rewrites the system's buffer and the tests compare against the earlier
// state.
std::vector<Vector> Positions(const MParticleSystem& system)
{
    return std::vector<Vector>(system.GetPositionBuffer(), system.GetPositionBuffer() + system.GetParticleCount());
}

// Writes down each farewell as index and whole x coordinate. Reading the position buffer inside
// the call also checks that the particle is still there when it is told.
class Goodbyes final : public MParticleSystem::DestructionListener {
public:
    void SayGoodbye(MParticleSystem& system, int index) override
    {
        told.push_back(std::to_string(index) + " at " + std::to_string(int(system.GetPositionBuffer()[index].x)));
    }
    std::vector<std::string> told;
};

// Of five particles, 0 and 2 are zombies, 3 dies of age and 1 and 4 live on. Only 0 and 3 both die
// and carry the listener flag, so two farewells are expected although three particles go.
TEST(ParticleFlags, ZombiesAreGoneAfterOneStepAndListenedDestructionsAreTold)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    SystemPointer system = MakeSystem(world);
    Goodbyes goodbyes;
    system->SetDestructionListener(&goodbyes);
    MakeParticle(*system, 0.0f, 0.0f, MParticleSystem::kZombieParticle | MParticleSystem::kDestructionListenerParticle);
    MakeParticle(*system, 1.0f, 0.0f, 0);
    MakeParticle(*system, 2.0f, 0.0f, MParticleSystem::kZombieParticle);
    MParticleSystem::ParticleDefinition aging;
    aging.flags = MParticleSystem::kDestructionListenerParticle;
    aging.position = Vector { 3.0f, 0.0f };
    // Far shorter than one step of about 0.0167 s, so the particle's age runs out within the
    // single step below.
    aging.lifetime = 0.001f;
    system->CreateParticle(aging);
    MakeParticle(*system, 4.0f, 0.0f, MParticleSystem::kDestructionListenerParticle);
    EXPECT_EQ(5, system->GetParticleCount());
    system->Step(kStep, nullptr);
    ASSERT_EQ(2, system->GetParticleCount());
    // The survivors close up in their old order: the former particles 1 and 4 are now at indices 0
    // and 1.
    EXPECT_NEAR(1.0f, system->GetPositionBuffer()[0].x, 1e-6f);
    EXPECT_NEAR(4.0f, system->GetPositionBuffer()[1].x, 1e-6f);
    EXPECT_EQ((std::vector<std::string> { "0 at 0", "3 at 3" }), goodbyes.told)
        << "told before they go, only those with the flag";
    // Without a listener the flagged zombie still goes, and the list keeps its two entries from
    // before.
    system->SetDestructionListener(nullptr);
    MakeParticle(*system, 5.0f, 0.0f, MParticleSystem::kZombieParticle | MParticleSystem::kDestructionListenerParticle);
    system->Step(kStep, nullptr);
    EXPECT_EQ(2, system->GetParticleCount());
    EXPECT_EQ(2u, goodbyes.told.size());
}

// Mixing needs the flag on both particles and a strength above 0. The other two cases each take
// away one of these and expect the colours untouched.
TEST(ParticleFlags, ColourMixersTradeTheirColoursByTheStrength)
{
    struct Case {
        const char* name;
        uint32_t flagsB;
        float strength;
        bool mixes;
    };
    const Case cases[] = {
        { "both mix", MParticleSystem::kColorMixingParticle, 0.5f, true },
        { "one mixes", 0, 0.5f, false },
        { "strength 0", MParticleSystem::kColorMixingParticle, 0.0f, false },
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 0.0f));
        MParticleSystem::Definition definition;
        definition.colorMixingStrength = c.strength;
        SystemPointer system = MakeSystem(world, definition);
        MakeParticle(*system, 0.0f, 0.0f, MParticleSystem::kColorMixingParticle, {}, { 255, 0, 0, 255 });
        // 0.15 m is less than the diameter of 0.2 m, so the two are in contact from the start.
        MakeParticle(*system, 0.15f, 0.0f, c.flagsB, {}, { 0, 0, 255, 255 });
        Step(world, *system, 30);
        const MParticleSystem::Color a = system->GetColorBuffer()[0], b = system->GetColorBuffer()[1];
        if (c.mixes) {
            // Pure red and pure blue meet halfway: 255 / 2 is about 128 in both channels, with 8
            // allowed for rounding and for steps not yet finished.
            EXPECT_NEAR(128, a.r, 8) << c.name;
            EXPECT_NEAR(128, a.b, 8) << c.name;
            EXPECT_NEAR(128, b.r, 8) << c.name;
            EXPECT_EQ(int(a.r) + int(b.r), 255) << c.name << ": the colour is traded, not lost";
        } else {
            EXPECT_EQ(255, a.r) << c.name;
            EXPECT_EQ(255, b.b) << c.name;
        }
    }
}

// Strikes one side of a block and asks whether pair distances come back. A group keeps its shape
// only when the flag, the group's strength and the matching system setting are all in place; four
// of the cases remove one of these.
TEST(ParticleFlags, SpringAndElasticGroupsKeepTheirShapeAfterAHit)
{
    struct Case {
        const char* name;
        uint32_t flags;
        float strength;
        float springStrength;
        float elasticStrength;
        bool keeps;
    };
    const Case cases[] = {
        { "spring", MParticleSystem::kSpringParticle, 1.0f, 0.25f, 0.25f, true },
        { "elastic", MParticleSystem::kElasticParticle, 1.0f, 0.25f, 0.25f, true },
        { "water", 0, 1.0f, 0.25f, 0.25f, false },
        { "spring of strength 0", MParticleSystem::kSpringParticle, 0.0f, 0.25f, 0.25f, false },
        { "spring setting 0", MParticleSystem::kSpringParticle, 1.0f, 0.0f, 0.25f, false },
        { "elastic setting 0", MParticleSystem::kElasticParticle, 1.0f, 0.25f, 0.0f, false },
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 0.0f));
        MParticleSystem::Definition definition;
        definition.springStrength = c.springStrength;
        definition.elasticStrength = c.elasticStrength;
        SystemPointer system = MakeSystem(world, definition);
        Block block;
        block.flags = c.flags;
        block.strength = c.strength;
        block.halfWidth = block.halfHeight = 0.3f;
        const int made = MakeBlock(*system, block);
        // Makes sure there are enough particles for the struck column to be a part of the block,
        // not the whole of it.
        ASSERT_GT(made, 9) << c.name;
        const std::vector<Vector> before = Positions(*system);
        // The leftmost column is struck to the left.
        for (int i = 0; i < made; ++i) {
            // Takes particle 0 as a member of the leftmost column. The margin of 0.01 m absorbs
            // rounding and stays well below the 0.15 m to the next column.
            if (before[i].x < before[0].x + 0.01f) {
                system->GetVelocityBuffer()[i] = Vector { -3.0f, 0.0f };
            }
        }
        // Two seconds give the springs time to pull the struck column back, and give loose
        // particles time to drift well past the 0.3 m asked for below.
        Step(world, *system, 120);
        const float stretch = LargestStretch(before, *system, made);
        if (c.keeps) {
            EXPECT_LT(stretch, 0.05f) << c.name;
        } else {
            EXPECT_GT(stretch, 0.3f) << c.name;
        }
    }
}

// Gives the same block the same spin and the same hit with and without the rigid flag. The rigid
// one has to keep its pair distances to a millimetre while it turns and travels; water tears
// apart.
TEST(ParticleFlags, ARigidGroupMovesAndTurnsAsOneBody)
{
    for (const bool rigid : { true, false }) {
        b2World world(b2Vec2(0.0f, 0.0f));
        SystemPointer system = MakeSystem(world);
        Block block;
        block.halfWidth = 0.6f;
        block.halfHeight = 0.15f;
        block.groupFlags = rigid ? MParticleSystem::kRigidGroup : 0u;
        // Over 20 steps this spin alone turns the block by 1/3 radian, so the 0.6 asked for below
        // can only be reached with the hit added.
        block.angularVelocity = 1.0f;
        const int made = MakeBlock(*system, block);
        const std::vector<Vector> before = Positions(*system);
        // A hit on one end that adds to the spin, then a third of a second.
        system->GetVelocityBuffer()[0].y -= 6.0f;
        Step(world, *system, 20);
        const std::string name = rigid ? "rigid" : "water";
        const float stretch = LargestStretch(before, *system, made);
        const Vector* p = system->GetPositionBuffer();
        // The line from the first to the last particle stands for the heading of the body. The
        // angle is not unwrapped, which is enough here because the line starts nearly level and
        // the turn stays under 2 radians.
        const float turned = std::atan2(p[made - 1].y - p[0].y, p[made - 1].x - p[0].x)
            - std::atan2(before[made - 1].y - before[0].y, before[made - 1].x - before[0].x);
        if (rigid) {
            EXPECT_LT(stretch, 1e-3f) << name;
            EXPECT_GT(turned, 0.6f) << "turned by more than its own spin of a third of a radian";
            EXPECT_LT(turned, 2.0f);
            // Up is -y, the direction of the hit. A push on one particle has to show in the mean
            // of the group, not just at the struck end.
            const Vector centre = Centre(*system, 0, made);
            EXPECT_LT(centre.y, -0.05f) << "the hit moved the whole group";
        } else {
            EXPECT_GT(stretch, 0.2f) << name;
        }
    }
}

// The slight spin makes the bar come down on one end first, so ground contact acts on single
// particles while the group still has to answer as one piece.
TEST(ParticleFlags, ARigidGroupRestsOnTheGroundAsOneBody)
{
    b2World world(b2Vec2(0.0f, 9.8f));
    StaticBox(world, 0.0f, 1.1f, 3.0f, 0.1f); // its top at 1.0
    SystemPointer system = MakeSystem(world);
    Block block;
    block.halfWidth = 0.6f;
    block.halfHeight = 0.15f;
    block.angularVelocity = 0.5f;
    block.groupFlags = MParticleSystem::kRigidGroup;
    const int made = MakeBlock(*system, block);
    const std::vector<Vector> before = Positions(*system);
    Step(world, *system, 240);
    // Since y grows downwards, the lowest particle is the one with the largest y, hence the start
    // far below zero and the use of max.
    float lowest = -1e9f;
    for (int i = 0; i < made; ++i) {
        lowest = std::max(lowest, system->GetPositionBuffer()[i].y);
    }
    EXPECT_GT(lowest, 1.0f - kRadius - 0.02f) << "it does not sink into the ground";
    EXPECT_LT(lowest, 1.0f) << "it landed";
    EXPECT_LT(LargestStretch(before, *system, made), 1e-3f);
}

// The rigid block is created after forty short-lived groups, so its particles start at high
// indices and slide down to 0 when the others vanish. The group's own record has to follow that
// shift, or the block would lose its rigidity.
TEST(ParticleFlags, GroupsThatAreGoneAreForgottenAndTheOthersKeepTheirKind)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    SystemPointer system = MakeSystem(world);
    b2PolygonShape box;
    box.SetAsBox(0.1f, 0.1f);
    const b2Shape* shapes[] = { &box };
    MParticleSystem::GroupDefinition brief;
    brief.shapes = shapes;
    brief.shapeCount = 1;
    // Three steps of 1/60 s, so ten steps are ample for these groups to expire.
    brief.lifetime = 0.05f;
    for (int i = 0; i < 40; ++i) {
        // One metre apart and starting at x = 5, clear of the block at the origin, so they cannot
        // disturb it while they live.
        brief.position = Vector { 5.0f + float(i), 0.0f };
        system->CreateParticleGroup(brief);
    }
    Block block;
    block.halfWidth = 0.6f;
    block.halfHeight = 0.15f;
    block.groupFlags = MParticleSystem::kRigidGroup;
    block.angularVelocity = 1.0f;
    const int made = MakeBlock(*system, block);
    Step(world, *system, 10);
    ASSERT_EQ(made, system->GetParticleCount()) << "the brief groups are gone";
    // Taken only now, since before the brief groups went the same indices named other particles.
    const std::vector<Vector> before = Positions(*system);
    Step(world, *system, 30);
    EXPECT_LT(LargestStretch(before, *system, made), 1e-3f) << "still rigid after the others were forgotten";
}

// Walls hold still in both runs, so the barrier flag is the single difference between a line that
// leaks and one that does not.
TEST(ParticleFlags, BarrierParticlesStopAFastStream)
{
    for (const bool barrier : { true, false }) {
        b2World world(b2Vec2(0.0f, 0.0f));
        SystemPointer system = MakeSystem(world);
        Block line;
        line.halfWidth = 1.0f;
        // Thinner than a stride, so the lattice gives a single row of wall particles along y = 0.
        line.halfHeight = 0.01f;
        line.flags = MParticleSystem::kWallParticle | (barrier ? MParticleSystem::kBarrierParticle : 0u);
        const int walls = MakeBlock(*system, line);
        ASSERT_GT(walls, 10);
        // A stream crossing the line as fast as particles go: a diameter a step.
        for (int i = 0; i < 40; ++i) {
            // Columns run from x = -0.8 to 0.76 and rows from y = -0.5 to -0.7, all short of the
            // line. At 12 m/s a particle covers 12 / 60 = 0.2 m in a step.
            MakeParticle(*system, -0.8f + 0.04f * float(i), -0.5f - 0.05f * float(i % 5), 0, Vector { 0.0f, 12.0f });
        }
        Step(world, *system, 60);
        // Beyond the line some are thrown to the sides and round its ends.
        int through = 0;
        // The wall was created first, so the stream begins at index walls.
        for (int i = walls; i < system->GetParticleCount(); ++i) {
            const Vector& p = system->GetPositionBuffer()[i];
            // Adds 1 for a particle past the line and within 0.9 m of the middle. The line reaches
            // to about 1 m, so those that went round an end are left out.
            through += p.y > 0.0f && std::fabs(p.x) < 0.9f;
        }
        if (barrier) {
            EXPECT_EQ(0, through) << "barrier";
        } else {
            EXPECT_GT(through, 0) << "walls alone let some through";
        }
    }
}

// How far two particles half a diameter apart have drifted apart after a few steps.
float Parting(uint32_t flags, const MParticleSystem::Definition& definition)
{
    // The caller's definition passes through, so the same pair can be measured with a strength
    // switched off.
    b2World world(b2Vec2(0.0f, 0.0f));
    SystemPointer system = MakeSystem(world, definition);
    MakeParticle(*system, 0.0f, 0.0f, flags);
    MakeParticle(*system, 0.1f, 0.0f, flags);
    Step(world, *system, 5);
    return Distance(system->GetPositionBuffer()[0], system->GetPositionBuffer()[1]);
}

TEST(ParticleFlags, PowderPushesOffCloseNeighboursHarderThanWater)
{
    MParticleSystem::Definition definition;
    const float water = Parting(0, definition);
    const float powder = Parting(MParticleSystem::kPowderParticle, definition);
    // Both pairs start 0.1 m apart, so the margin of 0.03 m is extra distance due to the flag
    // alone.
    EXPECT_GT(powder, water + 0.03f);
    definition.powderStrength = 0.0f;
    // With the strength at 0 the flag must change nothing, so the result has to match water almost
    // to the bit.
    EXPECT_NEAR(water, Parting(MParticleSystem::kPowderParticle, definition), 1e-6f);
}

// Tracks the distance between the centres of two neighbouring blocks. It may grow only when the
// particles are repulsive, belong to different groups and the strength is above 0.
TEST(ParticleFlags, RepulsiveParticlesPushOffOtherGroupsOnly)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool twoGroups;
        float strength;
        bool parts;
    };
    const Case cases[] = {
        { "repulsive, two groups", MParticleSystem::kRepulsiveParticle, true, 1.0f, true },
        { "water, two groups", 0, true, 1.0f, false },
        { "repulsive, one group", MParticleSystem::kRepulsiveParticle, false, 1.0f, false },
        { "repulsive strength 0", MParticleSystem::kRepulsiveParticle, true, 0.0f, false },
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 0.0f));
        MParticleSystem::Definition definition;
        definition.repulsiveStrength = c.strength;
        SystemPointer system = MakeSystem(world, definition);
        // Two blocks a lattice stride apart, where water neither pushes nor pulls.
        b2PolygonShape leftBox, rightBox;
        // The half width of 0.23 reaches 0.005 m past the outer columns, so rounding at the edge
        // cannot drop one. The right box is cut the same way, and both get four columns.
        leftBox.SetAsBox(0.23f, 0.3f, b2Vec2(-0.375f, 0.0f), 0.0f); // columns -0.6 to -0.15
        rightBox.SetAsBox(0.23f, 0.3f, b2Vec2(0.225f, 0.0f), 0.0f); // columns 0 to 0.45
        const b2Shape* both[] = { &leftBox, &rightBox };
        MParticleSystem::GroupDefinition group;
        group.flags = c.flags;
        group.shapes = both;
        // A count of 1 takes the left box alone; a count of 2 puts both boxes into one group.
        group.shapeCount = c.twoGroups ? 1 : 2;
        // In the single-group case the count covers both boxes, and half of it is one box's share
        // because the boxes have the same size. The assertion below checks that the halves add up.
        const int left = c.twoGroups ? system->CreateParticleGroup(group) : system->CreateParticleGroup(group) / 2;
        if (c.twoGroups) {
            // Moves on to the right box while the count stays 1, which makes the second group.
            group.shapes = both + 1;
            system->CreateParticleGroup(group);
        }
        const int all = system->GetParticleCount();
        ASSERT_EQ(2 * left, all) << c.name;
        ASSERT_GT(left, 0) << c.name;
        ASSERT_GT(all, left) << c.name;
        // The boxes sit at -0.375 and 0.225, so two separate groups start with their centres 0.6 m
        // apart.
        const float before = Centre(*system, left, all).x - Centre(*system, 0, left).x;
        Step(world, *system, 30);
        const float after = Centre(*system, left, all).x - Centre(*system, 0, left).x;
        if (c.parts) {
            EXPECT_GT(after, before + 0.2f) << c.name;
        } else {
            EXPECT_LT(after, before + 0.05f) << c.name;
        }
    }
}

TEST(ParticleFlags, SolidGroupsThrowOutWhatIsInsideThem)
{
    // Builds two overlapping blocks and returns the distance between their centres after ten
    // steps. The first block's count is also the index where the second one starts.
    auto overlap = [](uint32_t groupFlags, float ejection) {
        b2World world(b2Vec2(0.0f, 0.0f));
        MParticleSystem::Definition definition;
        definition.ejectionStrength = ejection;
        SystemPointer system = MakeSystem(world, definition);
        Block block;
        block.groupFlags = groupFlags;
        // Blocks 1 m wide at -0.2 and 0.2 share a strip of 0.6 m, so many particles start inside
        // the other group.
        block.x = -0.2f;
        const int first = MakeBlock(*system, block);
        block.x = 0.2f;
        MakeBlock(*system, block);
        Step(world, *system, 10);
        const int all = system->GetParticleCount();
        return Centre(*system, first, all).x - Centre(*system, 0, first).x;
    };
    const float water = overlap(0, 0.5f);
    EXPECT_GT(overlap(MParticleSystem::kSolidGroup, 0.5f), water + 0.1f);
    // An ejection strength of 0 leaves the solid flag without effect, so the blocks part just as
    // water does.
    EXPECT_NEAR(water, overlap(MParticleSystem::kSolidGroup, 0.0f), 1e-5f);
}

TEST(ParticleFlags, TensileParticlesPullASparseDropTogether)
{
    // Returns the horizontal extent of a loosely packed drop after two seconds. A smaller extent
    // than water's means the particles pulled each other in.
    auto width = [](uint32_t flags, float pressure, float normal) {
        b2World world(b2Vec2(0.0f, 0.0f));
        MParticleSystem::Definition definition;
        definition.surfaceTensionPressureStrength = pressure;
        definition.surfaceTensionNormalStrength = normal;
        SystemPointer system = MakeSystem(world, definition);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        const b2Shape* shapes[] = { &box };
        MParticleSystem::GroupDefinition group;
        group.flags = flags;
        group.stride = 0.18f; // nearly a diameter apart: barely touching
        group.shapes = shapes;
        group.shapeCount = 1;
        system->CreateParticleGroup(group);
        Step(world, *system, 120);
        float least = 1e9f, most = -1e9f;
        for (int i = 0; i < system->GetParticleCount(); ++i) {
            least = std::min(least, system->GetPositionBuffer()[i].x);
            most = std::max(most, system->GetPositionBuffer()[i].x);
        }
        return most - least;
    };
    const float water = width(0, 0.2f, 0.2f);
    EXPECT_LT(width(MParticleSystem::kTensileParticle, 0.2f, 0.2f), water - 0.04f)
        << "from a stride of 0.18 m towards the lattice's 0.15";
    // Both tension settings at 0 take the pull away, and the drop ends about as wide as water.
    EXPECT_NEAR(water, width(MParticleSystem::kTensileParticle, 0.0f, 0.0f), 0.02f);
}

TEST(ParticleFlags, StaticPressureHoldsATallColumnUp)
{
    // Lets a column settle for four seconds in a narrow shaft and returns how high its top stands
    // above the floor.
    auto top = [](uint32_t flags, float strength) {
        b2World world(b2Vec2(0.0f, 9.8f));
        // Its upper face is at y = 0, so heights can be read straight from y.
        StaticBox(world, 0.0f, 0.1f, 1.0f, 0.1f);
        // The inner faces of the two walls are at x = -0.35 and 0.35, which leaves the column of
        // half width 0.3 a little room on both sides.
        StaticBox(world, -0.45f, -2.0f, 0.1f, 2.2f);
        StaticBox(world, 0.45f, -2.0f, 0.1f, 2.2f);
        MParticleSystem::Definition definition;
        definition.staticPressureStrength = strength;
        SystemPointer system = MakeSystem(world, definition);
        Block block;
        block.flags = flags;
        block.halfWidth = 0.3f;
        block.halfHeight = 1.5f;
        // The column spans y = -3.1 to -0.1 and so starts a particle radius above the floor.
        block.y = -1.6f;
        MakeBlock(*system, block);
        Step(world, *system, 240);
        float highest = 1e9f;
        for (int i = 0; i < system->GetParticleCount(); ++i) {
            highest = std::min(highest, system->GetPositionBuffer()[i].y);
        }
        // The top has the smallest y, and the sign is turned so that a taller column gives a
        // larger number.
        return -highest;
    };
    const float water = top(0, 0.2f);
    EXPECT_GT(top(MParticleSystem::kStaticPressureParticle, 0.2f), water + 0.05f);
    EXPECT_NEAR(water, top(MParticleSystem::kStaticPressureParticle, 0.0f), 0.02f);
}

// Both runs give the lone particle the spring flag. Only the reactive flag ties it to a group that
// already exists; without it the group leaves it behind.
TEST(ParticleFlags, AReactiveParticleJoinsTheSpringsItTouches)
{
    for (const bool reactive : { true, false }) {
        b2World world(b2Vec2(0.0f, 0.0f));
        SystemPointer system = MakeSystem(world);
        Block block;
        block.flags = MParticleSystem::kSpringParticle;
        block.halfWidth = block.halfHeight = 0.2f;
        const int made = MakeBlock(*system, block);
        float right = -1e9f;
        for (int i = 0; i < made; ++i) {
            right = std::max(right, system->GetPositionBuffer()[i].x);
        }
        // Set 0.15 m beyond the rightmost column, in the row of the block's last particle, so it
        // touches the block from the first step.
        const int lone = MakeParticle(*system, right + 0.15f, system->GetPositionBuffer()[made - 1].y,
            MParticleSystem::kSpringParticle | (reactive ? MParticleSystem::kReactiveParticle : 0u));
        // One step at rest lets the reactive particle form its springs while it still touches.
        // Moving the block first could part them before any tie exists.
        Step(world, *system, 1);
        // The group is carried off to the left.
        for (int i = 0; i < made; ++i) {
            // Only the block's own particles get the push, so the lone one can follow only if
            // something pulls it.
            system->GetVelocityBuffer()[i].x -= 2.0f;
        }
        Step(world, *system, 60);
        // Measured to the last particle of the block, whose row the lone one shares.
        const float gap = system->GetPositionBuffer()[lone].x - system->GetPositionBuffer()[made - 1].x;
        if (reactive) {
            EXPECT_LT(gap, 0.25f) << "it follows the group";
        } else {
            EXPECT_GT(gap, 0.5f) << "left behind";
        }
    }
}

} // namespace
