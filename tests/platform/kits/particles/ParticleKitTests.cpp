// The particle kit on its own, beside a bare Box2D world: the neighbour grid against the
// all-pairs search, the stored settings, settling on fixtures, flags, pushes on bodies, ages
// and the contact reports.

#include "kits/particles/Vyr_ParticleGrid.h"
#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Vyr::MParticleSystem;
using Vyr::ParticleKitSystem;
using Vector = MParticleSystem::Vector;

constexpr float kStep = 1.0f / 60.0f;

// Systems end through Destroy. The pointer has to be declared after its world so that it is
// released first.
struct SystemDeleter {
    void operator()(MParticleSystem* system) const { system->Destroy(); }
};
using SystemPointer = std::unique_ptr<MParticleSystem, SystemDeleter>;

// The radius is a parameter because some tests need particles of no size; everything else stays at
// the definition's defaults.
SystemPointer MakeSystem(b2World& world, float radius = 0.1f)
{
    MParticleSystem::Definition definition;
    definition.radius = radius;
    return SystemPointer(MParticleSystem::Create(world, definition));
}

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

int MakeBlock(MParticleSystem& system, float x, float y, float halfWidth, float halfHeight, uint32_t flags = 0)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    const b2Shape* shapes[] = { &box };
    MParticleSystem::GroupDefinition group;
    group.position = Vector { x, y };
    group.flags = flags;
    group.shapes = shapes;
    group.shapeCount = 1;
    return system.CreateParticleGroup(group);
}

// The world steps ahead of the particles. Without a listener the contacts of the run go
// unreported.
void Step(b2World& world, MParticleSystem& system, int steps, MParticleSystem::ContactListener* listener = nullptr)
{
    for (int i = 0; i < steps; ++i) {
        world.Step(kStep, 8, 3);
        system.Step(kStep, listener);
    }
}

// The two searches may find pairs in different orders, so the keys are sorted before comparing.
// The ends are not swapped, so both searches also have to agree on which particle is a and which
// is b.
std::vector<std::tuple<int, int>> PairKeys(const std::vector<Vyr::ParticlePair>& pairs)
{
    std::vector<std::tuple<int, int>> keys;
    for (const Vyr::ParticlePair& pair : pairs) {
        keys.emplace_back(pair.a, pair.b);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The all-pairs search serves as the reference, and the grid must return the same set, with no
// pair missing, added or doubled.
TEST(ParticleGrid, FindsTheSamePairsAsTestingEveryPair)
{
    // A scattered cloud with clumps, negative coordinates and particles on one spot.
    std::vector<Vector> positions;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1, which a
        // float holds exactly. The fixed seed makes the same cloud in every run.
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 1500; ++i) {
        // x runs from -3 to 3 and y from -5 to -3, so cells on both sides of zero are used.
        positions.push_back(Vector { next() * 6.0f - 3.0f, next() * 2.0f - 5.0f });
    }
    // Two particles at distance 0, which the grid has to pair as well.
    positions.push_back(positions[10]);
    std::vector<Vyr::ParticlePair> grid, all;
    Vyr::ParticleGrid search;
    search.Build(positions.data(), int(positions.size()), 0.2f);
    search.FindPairs(positions.data(), grid);
    Vyr::FindPairsAllPairs(positions.data(), int(positions.size()), 0.2f, all);
    // Guards against a pass in which two nearly empty lists agree.
    ASSERT_GT(all.size(), 1000u);
    EXPECT_EQ(PairKeys(all), PairKeys(grid));
}

// Division by a radius or density of 0 has to give an inverse of 0 rather than infinity, and the
// values must recover once real settings return.
TEST(ParticleKit, SettingsOfZeroKeepFiniteInverses)
{
    b2World world(b2Vec2(0.0f, 9.8f));
    SystemPointer system = MakeSystem(world, 0.0f);
    auto& kit = static_cast<ParticleKitSystem&>(*system);
    kit.SetDensity(0.0f);
    EXPECT_EQ(0.0f, kit.GetInverseDensity());
    EXPECT_EQ(0.0f, kit.GetInverseDiameter());
    EXPECT_EQ(0.0f, kit.GetParticleMass());
    kit.SetRadius(0.5f);
    kit.SetDensity(2.0f);
    // A radius of 0.5 means a diameter of 1, so the inverse is 1.
    EXPECT_FLOAT_EQ(1.0f, kit.GetInverseDiameter());
    EXPECT_FLOAT_EQ(0.5f, kit.GetInverseDensity());
    // A particle's mass is density times the square of the stride, and the stride is 0.75 of the
    // diameter: 2 × 0.75 × 0.75 = 1.125.
    EXPECT_FLOAT_EQ(2.0f * 0.75f * 0.75f, kit.GetParticleMass());
    kit.SetRadius(0.0f);
    // Points of no size touch nothing and make no lattice, but still fall and take pushes.
    MParticleSystem::ParticleDefinition particle;
    particle.position = Vector { 0.0f, 0.0f };
    ASSERT_EQ(0, system->CreateParticle(particle));
    // A second point on the same spot: with a distance and a diameter of 0, a careless division
    // would show up as a position that is not finite.
    system->CreateParticle(particle);
    EXPECT_EQ(0, MakeBlock(*system, 0.0f, 0.0f, 1.0f, 1.0f));
    system->ApplyLinearImpulse(0, 2, Vector { 1.0f, 0.0f });
    // The box spans y = 0.04 to 0.06. Ten steps of free fall cover about 0.14 m, enough to go
    // right through it.
    StaticBox(world, 0.0f, 0.05f, 1.0f, 0.01f);
    Step(world, *system, 10);
    EXPECT_TRUE(std::isfinite(system->GetPositionBuffer()[0].y));
    EXPECT_GT(system->GetPositionBuffer()[0].y, 0.05f) << "a point passes through the ground";
}

TEST(ParticleKit, WaterSettlesOnTheGroundTheSameWayEveryRun)
{
    // Builds everything anew, world included, so the two runs share no state and a difference can
    // come only from the stepping itself.
    auto run = [] {
        b2World world(b2Vec2(0.0f, 9.8f));
        // Ground and walls form a trough with its floor at y = 1.9 and inner faces at x = -1.4 and
        // 1.4.
        StaticBox(world, 0.0f, 2.0f, 3.0f, 0.1f);
        StaticBox(world, -1.5f, 1.0f, 0.1f, 1.0f);
        StaticBox(world, 1.5f, 1.0f, 0.1f, 1.0f);
        SystemPointer system = MakeSystem(world);
        EXPECT_EQ(49, MakeBlock(*system, 0.0f, 0.5f, 0.5f, 0.5f)) << "a lattice of 7 × 7 at a stride of 0.15 m";
        Step(world, *system, 300);
        std::vector<Vector> positions(system->GetPositionBuffer(), system->GetPositionBuffer() + system->GetParticleCount());
        return positions;
    };
    const std::vector<Vector> first = run();
    const std::vector<Vector> second = run();
    ASSERT_EQ(first.size(), second.size());
    float lowest = -1e9f, highest = 1e9f;
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared exactly, without a tolerance: the simulation has to repeat bit for bit.
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].y, second[i].y);
        lowest = std::max(lowest, first[i].y);
        highest = std::min(highest, first[i].y);
    }
    EXPECT_LT(lowest, 1.9f) << "no particle sinks into the ground, whose top is at 1.9";
    EXPECT_GT(lowest, 1.7f) << "the water reaches the ground";
    // The block started with its top near y = 0.05, so even the highest particle has to come down
    // more than a metre.
    EXPECT_GT(highest, 1.3f) << "the block spread out between the walls";
}

TEST(ParticleKit, WallParticlesStayAndViscousOnesShareTheirVelocity)
{
    b2World world(b2Vec2(0.0f, 9.8f));
    SystemPointer system = MakeSystem(world);
    MParticleSystem::ParticleDefinition wall;
    wall.flags = MParticleSystem::kWallParticle;
    wall.position = Vector { 0.0f, 0.0f };
    system->CreateParticle(wall);
    // A strong sideways force on top of gravity; the wall particle must ignore both and stay at
    // exactly 0.
    system->ParticleApplyForce(0, Vector { 100.0f, 0.0f });
    MParticleSystem::ParticleDefinition moving;
    moving.position = Vector { 3.0f, 0.0f };
    moving.velocity = Vector { 1.0f, 0.0f };
    system->CreateParticle(moving);
    // 0.1 m from its neighbour and closing on it at 2 m/s, so the single step below has an
    // approach to damp.
    moving.position = Vector { 3.1f, 0.0f };
    moving.velocity = Vector { -1.0f, 0.0f };
    system->CreateParticle(moving);
    Step(world, *system, 1);
    EXPECT_EQ(0.0f, system->GetPositionBuffer()[0].x);
    EXPECT_EQ(0.0f, system->GetPositionBuffer()[0].y);

    // Read right after the step. It was 2 m/s before, and the check at the end wants it gone.
    const float plainClosing = system->GetVelocityBuffer()[1].x - system->GetVelocityBuffer()[2].x;
    // No gravity here, so a change in vertical speed can come only from the particles themselves.
    b2World other(b2Vec2(0.0f, 0.0f));
    SystemPointer viscous = MakeSystem(other);
    viscous->SetDamping(0.0f);
    SystemPointer plain = MakeSystem(other);
    plain->SetDamping(0.0f);
    for (MParticleSystem* s : { viscous.get(), plain.get() }) {
        moving.flags = s == viscous.get() ? MParticleSystem::kViscousParticle : 0u;
        moving.position = Vector { 0.0f, 0.0f };
        moving.velocity = Vector { 0.0f, 1.0f };
        s->CreateParticle(moving);
        // One lattice stride apart, side by side and moving in opposite vertical directions. With
        // no damping and no approach, viscosity is the one effect left to slow them.
        moving.position = Vector { 0.15f, 0.0f };
        moving.velocity = Vector { 0.0f, -1.0f };
        s->CreateParticle(moving);
        s->Step(kStep, nullptr);
    }
    EXPECT_LT(viscous->GetVelocityBuffer()[0].y, plain->GetVelocityBuffer()[0].y);
    EXPECT_EQ(1.0f, plain->GetVelocityBuffer()[0].y) << "sliding past each other without viscosity";
    EXPECT_NEAR(0.0f, plainClosing, 1e-5f) << "damping stopped the approach";
}

TEST(ParticleKit, ParticlesPushDynamicBodiesAndNeverPassThroughThem)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.0f, 0.0f);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.2f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    SystemPointer system = MakeSystem(world);
    for (int i = 0; i < 5; ++i) {
        MParticleSystem::ParticleDefinition particle;
        // The row is centred on the body, so the hits have little to turn it. The check below
        // takes the left face as the position minus 0.2, which fits an unturned box.
        particle.position = Vector { 0.0f, -0.2f + 0.1f * float(i) };
        // 20 m/s is a third of a metre per step, more than a particle's diameter, so a test of end
        // positions alone could miss the surface.
        particle.velocity = Vector { 20.0f, 0.0f };
        system->CreateParticle(particle);
    }
    Step(world, *system, 20);
    EXPECT_GT(body->GetLinearVelocity().x, 0.0f) << "the hits push the body on";
    for (int i = 0; i < system->GetParticleCount(); ++i) {
        EXPECT_LT(system->GetPositionBuffer()[i].x, body->GetPosition().x - 0.2f) << "particle " << i;
    }
}

TEST(ParticleKit, LifetimesCountInGranulesAndAFullSystemMakesRoomByAge)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    MParticleSystem::Definition definition;
    definition.radius = 0.1f;
    definition.lifetimeGranularity = 0.05f;
    // Two places, so the third particle has to push one out or be refused.
    definition.maxCount = 2;
    SystemPointer system(MParticleSystem::Create(world, definition));
    MParticleSystem::ParticleDefinition particle;
    particle.lifetime = 0.12f; // 3 granules of 0.05 s
    particle.position = Vector { 0.0f, 0.0f };
    system->CreateParticle(particle);
    // A lifetime of 0 means no end by age, which leaves particle 0 as the first to die.
    particle.lifetime = 0.0f;
    particle.position = Vector { 5.0f, 0.0f };
    system->CreateParticle(particle);
    // 0.12 / 0.05 is 2.4, rounded up to 3 granules, which is 0.15 s.
    EXPECT_NEAR(0.15f, system->GetParticleLifetime(0), 1e-6f);
    particle.position = Vector { 9.0f, 0.0f };
    // The new particle gets index 1, not 2, because removing the old particle 0 moved the one at x
    // = 5 down to index 0.
    EXPECT_EQ(1, system->CreateParticle(particle)) << "the particle that dies first made room";
    EXPECT_EQ(5.0f, system->GetPositionBuffer()[0].x);
    system->SetDestructionByAge(false);
    EXPECT_EQ(-1, system->CreateParticle(particle)) << "full";

    SystemPointer aging(MParticleSystem::Create(world, definition));
    particle.lifetime = 0.12f;
    aging->CreateParticle(particle);
    for (int step = 1; step <= 10 && aging->GetParticleCount() > 0; ++step) {
        aging->Step(kStep, nullptr);
        // 0.15 s is nine steps of 1/60 s, so the particle is present after step 8 and gone after
        // step 9.
        EXPECT_EQ(step < 9 ? 1 : 0, aging->GetParticleCount()) << "after step " << step;
    }
}

// Notes the events in the order they arrive. "down" marks a contact normal towards +y, from the
// particle to the ground beneath it.
class RecordingListener final : public MParticleSystem::ContactListener {
public:
    void BeginContact(MParticleSystem&, const MParticleSystem::BodyContact& contact) override
    {
        events.push_back("began " + std::to_string(contact.index) + (contact.normal.y > 0.9f ? " down" : " ?"));
    }
    void EndContact(b2Fixture&, MParticleSystem&, int index) override
    {
        events.push_back("ended " + std::to_string(index));
    }
    std::vector<std::string> events;
};

TEST(ParticleKit, ContactsAreToldOnceWhenTheyBeginAndWhenTheyEnd)
{
    b2World world(b2Vec2(0.0f, 9.8f));
    b2Body* ground = StaticBox(world, 0.0f, 1.0f, 2.0f, 0.1f);
    SystemPointer system = MakeSystem(world);
    MParticleSystem::ParticleDefinition particle;
    particle.flags = MParticleSystem::kFixtureContactListenerParticle;
    particle.position = Vector { -1.0f, 0.5f };
    system->CreateParticle(particle);
    // Starts 0.2 m higher than particle 0 and so lands later, which fixes the order of the two
    // events expected below.
    particle.position = Vector { 1.0f, 0.3f };
    system->CreateParticle(particle);
    // A particle without the flag lands too, unheard.
    particle.flags = MParticleSystem::kParticleContactListenerParticle;
    particle.position = Vector { 0.0f, 0.5f };
    system->CreateParticle(particle);
    RecordingListener listener;
    Step(world, *system, 120, &listener);
    // 120 steps leave both particles lying on the ground for a while, and the contact is still
    // told just once for each.
    EXPECT_EQ((std::vector<std::string> { "began 0 down", "began 1 down" }), listener.events);
    // The ground's top is at 0.9, so a resting centre is near 0.8.
    EXPECT_GT(system->GetPositionBuffer()[2].y, 0.75f) << "the unheard particle rests on the ground too";

    listener.events.clear();
    // Lifts the particle far off the ground by writing to the buffer. The next step finds the
    // contact gone, while particle 0 stays in touch and causes no event.
    system->GetPositionBuffer()[1].y = -2.0f;
    Step(world, *system, 1, &listener);
    EXPECT_EQ((std::vector<std::string> { "ended 1" }), listener.events);

    listener.events.clear();
    // EndContact takes a reference to the fixture, and destroying the body destroys its fixtures,
    // so there is nothing left to report.
    world.DestroyBody(ground);
    Step(world, *system, 1, &listener);
    EXPECT_TRUE(listener.events.empty()) << "a fixture that is gone ends its contacts unheard";
}

TEST(ParticleKit, GroupsFillTheirShapesOnALatticeAndRefuseHugeOnes)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    SystemPointer system = MakeSystem(world, 0.1f);
    // A stride of 0.15 m over a 1.2 × 0.6 m box.
    const int made = MakeBlock(*system, 0.0f, 0.0f, 0.6f, 0.3f);
    // 1.2 / 0.15 by 0.6 / 0.15 gives 8 × 4 points. The wide margin allows for lattice points that
    // fall on the edges.
    EXPECT_NEAR(8 * 4, made, 20);
    EXPECT_EQ(made, system->GetParticleCount());
    EXPECT_EQ(0, MakeBlock(*system, 0.0f, 0.0f, 1e5f, 1e5f)) << "billions of lattice points";
    MParticleSystem::GroupDefinition group;
    b2CircleShape circle;
    // Much smaller than the stride, so no lattice point but the central one fits inside.
    circle.m_radius = 0.0625f;
    const b2Shape* shapes[] = { &circle };
    group.shapes = shapes;
    group.shapeCount = 1;
    group.position = Vector { 3.0f, 4.0f };
    group.color = MParticleSystem::Color { 1, 2, 3, 4 };
    EXPECT_EQ(1, system->CreateParticleGroup(group)) << "the lattice point at the centre";
    // New particles are added at the end, so the one from the circle has the last index.
    const int last = system->GetParticleCount() - 1;
    EXPECT_EQ(3.0f, system->GetPositionBuffer()[last].x);
    EXPECT_EQ(4, system->GetColorBuffer()[last].a);
}

} // namespace
