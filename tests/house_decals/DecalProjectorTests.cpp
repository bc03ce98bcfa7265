/*
 * Tests decals at two levels: clipping single triangles against a box that reaches 0.5 from its
 * centre on each axis, and building whole decals from wall meshes in a scene. The clipping tests
 * feed triangles to a DecalMeshBuilder and read back its vertices, indices, normals and texture
 * coordinates. The scene tests place walls and a projector, call Build with the target filters,
 * then inspect the decal's mesh in the box's own space and cast rays at its collider. Triangles
 * are wound clockwise as seen from the front, so one in the plane z = 0 that faces the viewer at
 * negative z has the normal Back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/LevelItemsManagers.h"
#include "house/decals/DecalProjector.h"

namespace game {
namespace {

using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

// The whole texture, so a point's texture coordinate is simply its x and y plus 0.5.
constexpr engine::Rect kUnitRect{0.0f, 0.0f, 1.0f, 1.0f};

// Prints both vectors on each failure, so that one wrong component can be seen in context.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

TEST(DecalClipping, ATriangleOutsideTheBoxAddsNothingOneInsideIsKeptAsItIs) {
    DecalMeshBuilder builder;
    // Misses the box sideways; the next triangle is within it in x and y but lies at z = 0.6, past
    // the face at 0.5, so depth has to be clipped too.
    DecalProjector::AddTriangle(builder, kUnitRect, {2, 2, 0}, {3, 2, 0}, {2, 3, 0});
    DecalProjector::AddTriangle(builder, kUnitRect, {0, 0, 0.6f}, {0.2f, 0, 0.6f}, {0, 0.2f, 0.6f});
    EXPECT_TRUE(builder.Empty());

    const Vector3 a{-0.2f, -0.2f, 0}, b{0, 0.2f, 0}, c{0.2f, -0.2f, 0};
    DecalProjector::AddTriangle(builder, kUnitRect, a, b, c);
    ASSERT_EQ(builder.Vertices.size(), 3u);
    EXPECT_EQ(builder.Vertices, (std::vector<Vector3>{a, b, c}));
    EXPECT_EQ(builder.Indices, (std::vector<int>{0, 1, 2}));
    ExpectNear(builder.Normals[0], Vector3::Back());
}

TEST(DecalClipping, ATriangleCrossingOneFaceBecomesAQuadrilateral) {
    DecalMeshBuilder builder;
    DecalProjector::AddTriangle(builder, kUnitRect, {0.2f, -0.1f, 0}, {0.8f, -0.1f, 0},
                                {0.2f, 0.1f, 0});
    ASSERT_EQ(builder.Vertices.size(), 4u);
    EXPECT_EQ(builder.Indices.size(), 6u);
    // The face x = 0.5 cuts the edge from (0.2, -0.1) to (0.8, -0.1) at y = -0.1, and the slanted
    // edge at its middle, y = 0. Two kept corners and two cuts of one make four vertices, fanned
    // into two triangles.
    ExpectNear(builder.Vertices[1], {0.5f, -0.1f, 0});
    ExpectNear(builder.Vertices[2], {0.5f, 0.0f, 0});
}

TEST(DecalClipping, TrianglesSharingAnEdgeShareWeldedVerticesWithSummedNormals) {
    DecalMeshBuilder builder;
    // A fold along the y axis: one half in the plane z = 0, the other turned 90 degrees.
    DecalProjector::AddTriangle(builder, kUnitRect, {0, -0.3f, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0});
    // Its first two corners coincide with vertices 0 and 2 of the first triangle, so only one
    // vertex is new and the indices are 0, 2, 3.
    DecalProjector::AddTriangle(builder, kUnitRect, {0, -0.3f, 0}, {0, 0.3f, 0}, {0, 0, -0.3f});
    ASSERT_EQ(builder.Vertices.size(), 4u);
    EXPECT_EQ(builder.Indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Comes to (0, 0, -1), and the second normal to (-1, 0, 0). The shared vertices 0 and 2 get
    // the normalised sum, about (-0.707, 0, -0.707), while 1 and 3 keep the normal of their own
    // triangle.
    const Vector3 first = Vector3::Cross(Vector3(-0.3f, 0.3f, 0), Vector3(0, 0.6f, 0)).Normalized();
    const Vector3 second =
        Vector3::Cross(Vector3(0, 0.6f, 0), Vector3(0, 0.3f, -0.3f)).Normalized();
    ExpectNear(builder.Normals[0], (first + second).Normalized());
    ExpectNear(builder.Normals[2], (first + second).Normalized());
    ExpectNear(builder.Normals[1], first);
    ExpectNear(builder.Normals[3], second);
}

TEST(DecalClipping, TextureCoordinatesFollowTheBoxCorners) {
    DecalMeshBuilder builder;
    DecalProjector::AddTriangle(builder, kUnitRect, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0},
                                {0.5f, 0.5f, 0});
    ASSERT_EQ(builder.TexCoords.size(), 3u);
    for (const auto& [corner, uv] : {std::pair{Vector3(-0.5f, -0.5f, 0), Vector2(0, 0)},
                                     std::pair{Vector3(-0.5f, 0.5f, 0), Vector2(0, 1)},
                                     std::pair{Vector3(0.5f, 0.5f, 0), Vector2(1, 1)}}) {
        // Looks the corner up by position, so the test does not depend on vertex order. The check
        // that follows must come before the cast, since a negative index would turn into a huge
        // one.
        const int index = builder.FindVertex(corner);
        ASSERT_GE(index, 0) << corner;
        EXPECT_EQ(builder.TexCoords[static_cast<std::size_t>(index)], uv) << corner;
    }
}

TEST(DecalClipping, DegenerateOrNonFiniteTrianglesAddNothing) {
    const float nan = std::nanf("");
    DecalMeshBuilder builder;
    // Three ways to have no usable normal: corners on one line, two equal corners, and a NaN
    // coordinate, for which comparisons with the box faces are false.
    DecalProjector::AddTriangle(builder, kUnitRect, {0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0});
    DecalProjector::AddTriangle(builder, kUnitRect, {0, 0, 0}, {0, 0, 0}, {0.2f, 0.1f, 0});
    DecalProjector::AddTriangle(builder, kUnitRect, {nan, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0});
    EXPECT_TRUE(builder.Empty());
    // A thin sliver is not degenerate, and its normal has unit length.
    DecalProjector::AddTriangle(builder, kUnitRect, {-0.4f, 0, 0}, {0, 0.00001f, 0}, {0.4f, 0, 0});
    // The sliver's cross product is only about 0.8 x 0.00001 long, so a coarse threshold for zero
    // would drop it or leave its normal unnormalised.
    EXPECT_EQ(builder.Vertices.size(), 3u);
    ExpectNear(builder.Normals[0], Vector3::Back());
}

// A room's walls as meshes with colliders, and decals projected onto them.
class DecalScene : public ::testing::Test {
protected:
    DecalScene() { engine::Log::SetSinkEnabled(false); }
    ~DecalScene() override { engine::Log::SetSinkEnabled(true); }

    // A quad a-b-c-d, wound clockwise as seen from its front.
    engine::MeshFilter* AddWall(const std::string& name, const Vector3& a, const Vector3& b,
                                const Vector3& c, const Vector3& d) {
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {a, b, c, d};
        // Both triangles share the diagonal a-c. Tests that expect four vertices per wall place
        // the box clear of that line.
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        return AddSurface(name, mesh);
    }
    engine::MeshFilter* AddSurface(const std::string& name, std::shared_ptr<Mesh> mesh) {
        engine::SceneObject* object = runtime.CreateObject(name);
        auto* filter = object->AddComponent<engine::MeshFilter>();
        filter->SetSharedMesh(mesh);
        // The collider gets the same vertices and triangles as the filter, so rays meet exactly
        // the surface that decals are projected from.
        object->AddComponent<engine::MeshCollider>()->SetMesh(mesh->vertices, mesh->triangles);
        return filter;
    }
    DecalProjector* AddDecal(const Vector3& position, const Vector3& scale) {
        engine::SceneObject* object = runtime.CreateObject("Dirt");
        object->GetTransform().SetPosition(position);
        // The scale is the size of the projection box in the scene: 0.6 reaches 0.3 to each side
        // of the position.
        object->GetTransform().SetLocalScale(scale);
        return object->AddComponent<DecalProjector>();
    }
    // Dereferences the filter and its mesh unchecked, so call it after Build, which leaves a mesh
    // even when there is nothing to project.
    static const Mesh& DecalMesh(const DecalProjector& decal) {
        return *decal.GetComponent<engine::MeshFilter>()->SharedMesh();
    }

    engine::Runtime runtime;
};

// The inside corner of two walls: one faces -z, the other -x. A decal over the corner takes a
// piece of each, welded along the corner line.
TEST_F(DecalScene, ADecalOverAWallCornerIsClippedToBothWallsAndWelded) {
    engine::MeshFilter* back =
        AddWall("BackWall", {-2, 0, 0}, {-2, 2.7f, 0}, {0, 2.7f, 0}, {0, 0, 0});
    engine::MeshFilter* side =
        AddWall("SideWall", {0, 0, 0}, {0, 2.7f, 0}, {0, 2.7f, -2}, {0, 0, -2});
    DecalProjector* decal = AddDecal({0, 1.2f, 0}, {0.6f, 0.6f, 0.6f});
    // Without the lift the corner vertices stay exactly at x = z = 0, which is how the loop below
    // recognises them.
    decal->PushDistance = 0.0f;
    engine::MeshFilter* targets[] = {back, side};
    decal->Build(targets);

    const Mesh& mesh = DecalMesh(*decal);
    EXPECT_EQ(mesh.name, "Decal_Dirt");
    // Each wall's diagonal passes outside the box, so each wall gives one clean quadrilateral: 4 +
    // 4 vertices less the 2 welded on the corner line.
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.triangles.size(), 12u);
    ASSERT_EQ(mesh.normals.size(), 6u);
    ASSERT_EQ(mesh.uv.size(), 6u);
    EXPECT_EQ(mesh.uv2, mesh.uv);
    // The sum of the two wall normals, (0, 0, -1) and (-1, 0, 0), made unit length.
    const Vector3 corner = Vector3(-1, 0, -1).Normalized();
    int onCorner = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& v = mesh.vertices[i];
        EXPECT_LE(std::abs(v.x), 0.5f + 1e-5f);
        EXPECT_LE(std::abs(v.y), 0.5f + 1e-5f);
        EXPECT_LE(std::abs(v.z), 0.5f + 1e-5f);
        if (std::abs(v.x) < 1e-5f && std::abs(v.z) < 1e-5f) {
            ++onCorner;
            ExpectNear(mesh.normals[i], corner);
        } else {
            ExpectNear(mesh.normals[i], std::abs(v.z) < 1e-5f ? Vector3::Back() : Vector3::Left());
        }
    }
    // One at the top and one at the bottom of the box; unwelded patches would give four.
    EXPECT_EQ(onCorner, 2);
}

TEST_F(DecalScene, TheDecalColliderIsHitBeforeTheWallBehindIt) {
    engine::MeshFilter* wall = AddWall("Wall", {-2, 0, 0}, {-2, 2.7f, 0}, {2, 2.7f, 0}, {2, 0, 0});
    // Depth scale 1 makes the push distance the same in the box's space and in the scene, so the
    // hit point can be compared with it directly.
    DecalProjector* decal = AddDecal({0.5f, 1.2f, 0}, {0.4f, 0.4f, 1.0f});
    engine::MeshFilter* targets[] = {wall};
    decal->Build(targets);

    const auto* collider = decal->GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Triangles(), DecalMesh(*decal).triangles);

    const engine::Ray ray({0.5f, 1.2f, -1.0f}, Vector3::Forward());
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(ray, hit, 5.0f));
    EXPECT_EQ(hit.collider, collider);
    // The lift puts the decal nearer to the ray than the wall; at zero distance the two hits would
    // tie.
    EXPECT_NEAR(hit.point.z, -DecalProjector::kDefaultPushDistance, 1e-4f);
    const auto all = engine::Physics::RaycastAll(ray, 5.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider, wall->GetComponent<engine::MeshCollider>());

    // Beside the decal the ray reaches the wall.
    ASSERT_TRUE(engine::Physics::Raycast(engine::Ray({-1, 1.2f, -1}, Vector3::Forward()), hit, 5));
    EXPECT_EQ(hit.collider, wall->GetComponent<engine::MeshCollider>());
}

// The box turned to face a side wall: the wall is brought into the box's own space, where the
// decal lies flat in its x-y plane and lifts along its z axis.
TEST_F(DecalScene, ATurnedProjectorProjectsAlongItsOwnAxis) {
    engine::MeshFilter* side =
        AddWall("SideWall", {0, 0, 0}, {0, 2.7f, 0}, {0, 2.7f, -2}, {0, 0, -2});
    DecalProjector* decal = AddDecal({0, 1.2f, -1.6f}, {0.4f, 0.4f, 1.0f});
    // A quarter turn about y points the box's z axis along the scene's x, into the wall that faces
    // -x. The box's own x then runs along the scene's z.
    decal->GetTransform().SetEulerAngles({0, 90, 0});
    engine::MeshFilter* targets[] = {side};
    decal->Build(targets);

    const Mesh& mesh = DecalMesh(*decal);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        EXPECT_NEAR(std::abs(mesh.vertices[i].x), 0.5f, 1e-4f);
        EXPECT_NEAR(std::abs(mesh.vertices[i].y), 0.5f, 1e-4f);
        EXPECT_NEAR(mesh.vertices[i].z, -DecalProjector::kDefaultPushDistance, 1e-5f);
        ExpectNear(mesh.normals[i], Vector3::Back());
    }
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(engine::Ray({-1, 1.2f, -1.6f}, Vector3::Right()), hit, 5));
    EXPECT_EQ(hit.collider, decal->GetComponent<engine::MeshCollider>());
}

TEST_F(DecalScene, RebuildingReusesTheMeshAndSetsTheMaterial) {
    engine::MeshFilter* wall = AddWall("Wall", {-2, 0, 0}, {-2, 2.7f, 0}, {2, 2.7f, 0}, {2, 0, 0});
    DecalProjector* decal = AddDecal({0, 1, 0}, {0.5f, 0.5f, 0.5f});
    decal->Material = std::make_shared<engine::Material>("Decal");
    engine::MeshFilter* targets[] = {wall};
    decal->Build(targets);
    const std::shared_ptr<Mesh> first = decal->GetComponent<engine::MeshFilter>()->SharedMesh();
    // The move makes stale geometry visible: at x = 0 the wall's diagonal cuts off a corner of the
    // box and adds vertices, at x = 1 it misses the box. Four vertices mean that the reused mesh
    // was refilled, not extended.
    decal->GetTransform().SetPosition({1, 1, 0});
    decal->Build(targets);
    EXPECT_EQ(decal->GetComponent<engine::MeshFilter>()->SharedMesh(), first);
    EXPECT_EQ(first->vertices.size(), 4u);
    EXPECT_EQ(decal->GetComponent<engine::MeshRenderer>()->SharedMaterial(), decal->Material);
}

// Nothing to project onto: an empty mesh named after the object, and a collider nothing hits.
TEST_F(DecalScene, NoTargetsDegenerateTrianglesAndBadMeshesGiveAnEmptyDecal) {
    auto degenerate = std::make_shared<Mesh>();
    degenerate->vertices = {{0, 1, 0}, {0.1f, 1, 0}, {0.2f, 1, 0}};
    // The first triangle has its corners on one line; the second uses vertex 0 twice.
    degenerate->triangles = {0, 1, 2, 0, 0, 1};
    auto broken = std::make_shared<Mesh>();
    broken->vertices = {{0, 1, 0}, {0.1f, 1, 0}, {0, 1.1f, 0}};
    // Index 7 lies beyond the three vertices, so it must be rejected before it is used to read
    // one.
    broken->triangles = {0, 1, 7};
    engine::MeshFilter* targets[] = {AddSurface("Degenerate", degenerate),
                                     AddSurface("Broken", broken), nullptr};
    // The box holds all the vertices above, so the empty result comes from rejecting the triangles
    // and not from clipping them away.
    DecalProjector* decal = AddDecal({0, 1, 0}, {1, 1, 1});

    // An empty target list still has to leave a named mesh behind, which the next two lines read.
    decal->Build({});
    EXPECT_EQ(DecalMesh(*decal).name, "Decal_Dirt");
    EXPECT_TRUE(DecalMesh(*decal).vertices.empty());

    decal->Build(targets);
    EXPECT_TRUE(DecalMesh(*decal).vertices.empty());
    EXPECT_TRUE(DecalMesh(*decal).triangles.empty());
    EXPECT_TRUE(decal->GetComponent<engine::MeshCollider>()->Triangles().empty());
    // The ray below passes through the area that the broken mesh's three vertices enclose, so a
    // triangle wrongly accepted from them would be hit.
    engine::RaycastHit hit;
    EXPECT_FALSE(
        engine::Physics::Raycast(engine::Ray({0.05f, 1.02f, -1}, Vector3::Forward()), hit, 5));
}

// Blueprints name the projector among the house's components; the one they make projects.
TEST_F(DecalScene, ABlueprintNamingTheProjectorMakesOneThatProjects) {
    // Must come before Instantiate, which has to turn the type name in the blueprint into a
    // component.
    RegisterHouseComponents();
    runtime.GetResources().AddText(
        "resources/decals/dirt.json",
        R"({"name": "Dirt", "position": [0, 0, 0], "components": [{"type": "DecalProjector"}]})");
    // The resource is requested without the leading folder and the extension under which its text
    // was added.
    engine::SceneObject* object =
        runtime.GetResources().Instantiate(runtime, "decals/dirt", nullptr);
    ASSERT_NE(object, nullptr);
    auto* decal = object->GetComponent<DecalProjector>();
    ASSERT_NE(decal, nullptr);
    engine::MeshFilter* wall = AddWall("Wall", {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0});
    // Wraps the single pointer as a span of one, so no array is needed; wall must stay alive
    // during the call.
    decal->Build(std::span<engine::MeshFilter* const>(&wall, 1));
    EXPECT_FALSE(DecalMesh(*decal).triangles.empty());
}

}  // namespace
}  // namespace game
