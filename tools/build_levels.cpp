// Writes the house levels from their floor plans: build_levels OUT_DIR PLAN...
// Each plan "<anything>.json" gives OUT_DIR/<plan's "scene">.json, a scene file the scene manager
// reads. A plan lists storeys (floor heights), rooms as axis-aligned rectangles with a height,
// the openings in their walls (doors, windows, garage doors, each a slot of its placer type),
// stairs between storeys, spawn-blocker volumes, the yard with its lawn, and the spawn point.
//
// Every room gets four walls, a floor and a ceiling. A piece is a slab behind the room's inner
// face, cut around its openings into boxes; its mesh (normals, texture coordinates in metres)
// doubles as its collider, and its grid baker looks at the inner face from inside the room.
// Every level has a sun that runs the day; a yard brings the outside space, which keeps its junk
// and backyard items, and a grass layer over its lawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace {

using engine::Json;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Abs(V3 a) {
    return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
}

// Numbers written with millimetre-scale rounding, so the files stay small and stable.
double Round(double value) {
    const double rounded = std::round(value * 10000.0) / 10000.0;
    return rounded == 0.0 ? 0.0 : rounded;
}
Json Vec(V3 v) {
    return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

struct BuildError {
    std::string message;
};

double Number(const Json& node, const char* key, double fallback) {
    const auto it = node.find(key);
    if (it == node.end()) {
        return fallback;
    }
    if (!it->is_number()) {
        throw BuildError{std::string("\"") + key + "\" is not a number"};
    }
    return it->get<double>();
}
std::string Text(const Json& node, const char* key, const std::string& fallback) {
    const auto it = node.find(key);
    if (it == node.end()) {
        return fallback;
    }
    if (!it->is_string()) {
        throw BuildError{std::string("\"") + key + "\" is not a text"};
    }
    return it->get<std::string>();
}
std::vector<double> Numbers(const Json& node, const char* key, std::size_t count) {
    const auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() != count) {
        throw BuildError{std::string("\"") + key + "\" is not a list of " + std::to_string(count) +
                         " numbers"};
    }
    std::vector<double> values;
    for (const Json& value : *it) {
        if (!value.is_number()) {
            throw BuildError{std::string("\"") + key + "\" holds something other than numbers"};
        }
        values.push_back(value.get<double>());
    }
    return values;
}

// A rectangle [u0, u1] x [v0, v1] in a slab's own plane.
struct Rect2 {
    double u0, v0, u1, v1;
};

// A slab: the inner face spans origin + U * [0, lengthU] + V * [0, lengthV]; the slab lies
// behind it, against the face normal N (which points into the room), thickness deep.
struct Slab {
    V3 origin, u, v, n;
    double lengthU = 0, lengthV = 0, thickness = 0.1;
    // How far the boxes reach past both ends of the face along U and V: walls close the
    // corners, floors and ceilings reach under and over the walls to meet their neighbours'.
    double extend = 0;
    double extendV = 0;
    std::vector<Rect2> holes;
};

// The slab cut into boxes around its holes: the plane is split at every hole edge, the cells
// outside every hole are kept, and neighbouring cells of one column are merged.
std::vector<Rect2> SolidCells(const Slab& slab) {
    std::vector<double> us{0, slab.lengthU};
    std::vector<double> vs{0, slab.lengthV};
    for (const Rect2& hole : slab.holes) {
        us.push_back(std::clamp(hole.u0, 0.0, slab.lengthU));
        us.push_back(std::clamp(hole.u1, 0.0, slab.lengthU));
        vs.push_back(std::clamp(hole.v0, 0.0, slab.lengthV));
        vs.push_back(std::clamp(hole.v1, 0.0, slab.lengthV));
    }
    const auto unique = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end(),
                                 [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                     values.end());
    };
    unique(us);
    unique(vs);
    std::vector<Rect2> cells;
    for (std::size_t i = 0; i + 1 < us.size(); ++i) {
        bool open = false;
        for (std::size_t k = 0; k + 1 < vs.size(); ++k) {
            const double cu = (us[i] + us[i + 1]) / 2, cv = (vs[k] + vs[k + 1]) / 2;
            const bool inHole = std::any_of(slab.holes.begin(), slab.holes.end(), [&](auto& h) {
                return cu > h.u0 && cu < h.u1 && cv > h.v0 && cv < h.v1;
            });
            if (inHole) {
                open = false;
                continue;
            }
            if (open) {
                cells.back().v1 = vs[k + 1];
            } else {
                cells.push_back({us[i], vs[k], us[i + 1], vs[k + 1]});
                open = true;
            }
        }
    }
    return cells;
}

// Mesh data in the piece object's local space (the object sits at pivot, unrotated).
struct MeshData {
    std::vector<double> vertices, normals, uv;
    std::vector<int> triangles;

    void AddQuad(const std::array<V3, 4>& corners, V3 normal, V3 pivot) {
        const int base = static_cast<int>(vertices.size() / 3);
        // Texture coordinates in metres along the two face axes that the normal leaves.
        const V3 an = Abs(normal);
        for (const V3& corner : corners) {
            const V3 local = corner - pivot;
            for (double value : {local.x, local.y, local.z}) {
                vertices.push_back(Round(value));
            }
            for (double value : {normal.x, normal.y, normal.z}) {
                normals.push_back(Round(value));
            }
            if (an.y >= an.x && an.y >= an.z) {
                uv.push_back(Round(corner.x));
                uv.push_back(Round(corner.z));
            } else if (an.x >= an.z) {
                uv.push_back(Round(corner.z));
                uv.push_back(Round(corner.y));
            } else {
                uv.push_back(Round(corner.x));
                uv.push_back(Round(corner.y));
            }
        }
        // Front faces are those whose Cross(b - a, c - a) points along the normal.
        const bool forward =
            Dot(Cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0;
        const std::array<int, 6> order =
            forward ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
        for (int index : order) {
            triangles.push_back(base + index);
        }
    }

    void AddTriangle(const std::array<V3, 3>& corners, V3 normal, V3 pivot) {
        const int base = static_cast<int>(vertices.size() / 3);
        for (const V3& corner : corners) {
            const V3 local = corner - pivot;
            for (double value : {local.x, local.y, local.z}) {
                vertices.push_back(Round(value));
            }
            for (double value : {normal.x, normal.y, normal.z}) {
                normals.push_back(Round(value));
            }
            uv.push_back(Round(std::fabs(normal.x) > 0.5 ? corner.z : corner.x));
            uv.push_back(Round(corner.y));
        }
        const bool forward =
            Dot(Cross(corners[1] - corners[0], corners[2] - corners[0]), normal) > 0;
        for (int index : forward ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{0, 2, 1}) {
            triangles.push_back(base + index);
        }
    }

    // A closed box from min to max with outward faces.
    void AddBox(V3 min, V3 max, V3 pivot) {
        const V3 a{min.x, min.y, min.z}, b{max.x, min.y, min.z}, c{max.x, max.y, min.z},
            d{min.x, max.y, min.z}, e{min.x, min.y, max.z}, f{max.x, min.y, max.z},
            g{max.x, max.y, max.z}, h{min.x, max.y, max.z};
        AddQuad({a, b, c, d}, {0, 0, -1}, pivot);
        AddQuad({e, f, g, h}, {0, 0, 1}, pivot);
        AddQuad({a, e, h, d}, {-1, 0, 0}, pivot);
        AddQuad({b, f, g, c}, {1, 0, 0}, pivot);
        AddQuad({a, b, f, e}, {0, -1, 0}, pivot);
        AddQuad({d, c, g, h}, {0, 1, 0}, pivot);
    }

    Json Fields() const {
        return Json{{"vertices", vertices},
                    {"normals", normals},
                    {"uv", uv},
                    {"triangles", triangles},
                    {"collider", true}};
    }
};

V3 Min(V3 a, V3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
V3 Max(V3 a, V3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Json Component(const std::string& type, Json fields = Json::object()) {
    return Json{{"type", type}, {"fields", std::move(fields)}};
}

Json Node(const std::string& name, V3 position) {
    return Json{{"name", name}, {"position", Vec(position)}};
}

Json BoundsJson(V3 min, V3 max) {
    return Json{{"center", Vec((min + max) * 0.5)}, {"extents", Vec((max - min) * 0.5)}};
}

// The raycast directions of the grid baker: Forward 0, Back 1, Left 2, Right 3, Down 4, Up 5.
int RaycastDirection(V3 into) {
    if (into.z > 0.5)
        return 0;
    if (into.z < -0.5)
        return 1;
    if (into.x < -0.5)
        return 2;
    if (into.x > 0.5)
        return 3;
    if (into.y < -0.5)
        return 4;
    return 5;
}

constexpr double kBakeMargin = 0.1;
constexpr int kFloorLayer = 9;  // Floors sit on their own physics layer.  // How far in front of a
                                // face its bake rays start.

// One wall, floor or ceiling object: its mesh and collider, surface, controller and baker.
Json Piece(const std::string& name, const std::string& part, const std::string& controller,
           Json controllerFields, const Slab& slab) {
    const V3 far = slab.origin + slab.u * slab.lengthU + slab.v * slab.lengthV;
    const V3 faceCenter = (slab.origin + far) * 0.5;
    const V3 pivot = faceCenter - slab.n * (slab.thickness / 2);
    MeshData mesh;
    for (const Rect2& cell : SolidCells(slab)) {
        const double u0 = cell.u0 <= 0 ? -slab.extend : cell.u0;
        const double u1 = cell.u1 >= slab.lengthU ? slab.lengthU + slab.extend : cell.u1;
        const double v0 = cell.v0 <= 0 ? -slab.extendV : cell.v0;
        const double v1 = cell.v1 >= slab.lengthV ? slab.lengthV + slab.extendV : cell.v1;
        const V3 p0 = slab.origin + slab.u * u0 + slab.v * v0;
        const V3 p1 = slab.origin + slab.u * u1 + slab.v * v1 - slab.n * slab.thickness;
        mesh.AddBox(Min(p0, p1), Max(p0, p1), pivot);
    }
    // The bake box covers the slab and the margin in front of its face.
    const V3 back = slab.origin - slab.n * slab.thickness;
    const V3 front = far + slab.n * kBakeMargin;
    const V3 boxMin = Min(back, front), boxMax = Max(back, front);
    Json node = Node(name, pivot);
    node["components"] = Json::array(
        {Component("SceneMesh", mesh.Fields()), Component("MeshRenderer"),
         Component("InteractiveSurface", {{"BuildingPart", part}}),
         Component(controller, std::move(controllerFields)),
         Component("TileSurfaceBaker", {{"_bounds", BoundsJson(boxMin, boxMax)},
                                        {"_step", 0.1},
                                        {"_raycastDirection", RaycastDirection(slab.n * -1.0)}})});
    return node;
}

struct Opening {
    std::string side, type;
    double at = 0, width = 0.9, height = 2.1, sill = 0;
    bool slot = true;  // False on the second room of an inner doorway: one slot per opening.
};

struct Side {
    const char* name;
    const char* defaultId;
};
constexpr std::array<Side, 4> kSides{
    {{"north", "wall_1"}, {"east", "wall_2"}, {"south", "wall_3"}, {"west", "wall_4"}}};

// The wall slab of one side of a room [x0, x1] x [z0, z1] from height y to y + h. The north and
// south walls reach over the corners.
Slab WallSlab(const std::string& side, double x0, double z0, double x1, double z1, double y,
              double h, double thickness) {
    Slab slab;
    slab.v = {0, 1, 0};
    slab.lengthV = h;
    slab.thickness = thickness;
    if (side == "north") {
        slab.origin = {x0, y, z1};
        slab.u = {1, 0, 0};
        slab.n = {0, 0, -1};
        slab.lengthU = x1 - x0;
        slab.extend = thickness;
    } else if (side == "south") {
        slab.origin = {x1, y, z0};
        slab.u = {-1, 0, 0};
        slab.n = {0, 0, 1};
        slab.lengthU = x1 - x0;
        slab.extend = thickness;
    } else if (side == "east") {
        slab.origin = {x1, y, z1};
        slab.u = {0, 0, -1};
        slab.n = {-1, 0, 0};
        slab.lengthU = z1 - z0;
    } else {
        slab.origin = {x0, y, z0};
        slab.u = {0, 0, 1};
        slab.n = {1, 0, 0};
        slab.lengthU = z1 - z0;
    }
    return slab;
}

double YawOf(V3 facing) {
    return std::atan2(facing.x, facing.z) * 180.0 / 3.14159265358979;
}

Json BuildRoom(const Json& room, const std::vector<double>& storeys, double thickness,
               std::vector<Json>& slots) {
    const std::string id = Text(room, "id", "");
    if (id.empty()) {
        throw BuildError{"a room has no \"id\""};
    }
    const std::vector<double> rect = Numbers(room, "rect", 4);
    const double x0 = rect[0], z0 = rect[1], x1 = rect[2], z1 = rect[3];
    if (!(x1 > x0) || !(z1 > z0)) {
        throw BuildError{"room " + id + " has an empty rectangle"};
    }
    const int storey = static_cast<int>(Number(room, "storey", 0));
    if (storey < 0 || storey >= static_cast<int>(storeys.size())) {
        throw BuildError{"room " + id + " is on a storey the plan has not"};
    }
    const double y = storeys[static_cast<std::size_t>(storey)];
    const double h = Number(room, "height", 2.8);
    const V3 center{(x0 + x1) / 2, y, (z0 + z1) / 2};

    Json walls = Json::array(), placers = Json::array(), blockers = Json::array();
    const Json sideIds = room.value("walls", Json::object());
    std::vector<Opening> openings;
    for (const Json& entry : room.value("openings", Json::array())) {
        Opening opening;
        opening.side = Text(entry, "side", "north");
        opening.type = Text(entry, "type", "single_door");
        opening.at = Number(entry, "at", 0);
        opening.width = Number(entry, "width", opening.width);
        opening.height = Number(entry, "height", opening.height);
        opening.sill = Number(entry, "sill", opening.sill);
        opening.slot = entry.value("slot", true);
        openings.push_back(opening);
    }
    for (const Side& side : kSides) {
        Slab slab = WallSlab(side.name, x0, z0, x1, z1, y, h, thickness);
        int slot = 0;
        for (const Opening& opening : openings) {
            if (opening.side != side.name) {
                continue;
            }
            // "at" is the world x (north, south) or z (east, west) where the opening begins.
            const std::string name = side.name;
            const double start = name == "north"   ? opening.at - x0
                                 : name == "south" ? x1 - (opening.at + opening.width)
                                 : name == "east"  ? z1 - (opening.at + opening.width)
                                                   : opening.at - z0;
            if (start < 0 || start + opening.width > slab.lengthU ||
                opening.sill + opening.height > h) {
                throw BuildError{"an opening of room " + id + " does not fit its " + side.name +
                                 " wall"};
            }
            slab.holes.push_back(
                {start, opening.sill, start + opening.width, opening.sill + opening.height});
            if (!opening.slot) {
                continue;
            }
            // The slot stands in the opening, facing into the room; its trigger (off until a
            // door or window is held) fills the opening.
            const V3 mid = slab.origin + slab.u * (start + opening.width / 2) +
                           slab.v * opening.sill - slab.n * (thickness / 2);
            Json placer =
                Node(id + "_" + side.name + "_" + opening.type + "_" + std::to_string(++slot), mid);
            placer["rotation"] = Vec({0, Round(YawOf(slab.n)), 0});
            placer["components"] = Json::array(
                {Json{{"type", "BoxCollider"},
                      {"enabled", false},
                      {"fields",
                       {{"isTrigger", true},
                        {"center", Vec({0, opening.height / 2, 0})},
                        {"size", Vec({opening.width, opening.height, thickness})}}}},
                 Component("UniqueIdComponent", {{"UniqueId", placer["name"].get<std::string>()}}),
                 Component("InteriorPlacer", {{"PlacerType", opening.type}})});
            placers.push_back(placer);
            slots.push_back(placer["name"]);
        }
        const std::string wallId = sideIds.value(side.name, std::string(side.defaultId));
        walls.push_back(Piece(wallId, "Wall", "WallController", {{"UniqueId", wallId}}, slab));
    }

    Slab floor;
    floor.origin = {x0, y, z0};
    floor.u = {1, 0, 0};
    floor.v = {0, 0, 1};
    floor.n = {0, 1, 0};
    floor.lengthU = x1 - x0;
    floor.lengthV = z1 - z0;
    floor.thickness = thickness;
    floor.extend = floor.extendV = thickness;
    for (const Json& hole : room.value("floor_holes", Json::array())) {
        if (!hole.is_array() || hole.size() != 4) {
            throw BuildError{"a floor hole of room " + id + " is not four numbers"};
        }
        floor.holes.push_back({hole[0].get<double>() - x0, hole[1].get<double>() - z0,
                               hole[2].get<double>() - x0, hole[3].get<double>() - z0});
    }
    Slab ceiling;
    ceiling.origin = {x0, y + h, z0};
    ceiling.u = {1, 0, 0};
    ceiling.v = {0, 0, 1};
    ceiling.n = {0, -1, 0};
    ceiling.lengthU = x1 - x0;
    ceiling.lengthV = z1 - z0;
    ceiling.thickness = thickness;
    ceiling.extend = ceiling.extendV = thickness;
    for (const Json& hole : room.value("ceiling_holes", Json::array())) {
        if (!hole.is_array() || hole.size() != 4) {
            throw BuildError{"a ceiling hole of room " + id + " is not four numbers"};
        }
        ceiling.holes.push_back({hole[0].get<double>() - x0, hole[1].get<double>() - z0,
                                 hole[2].get<double>() - x0, hole[3].get<double>() - z0});
    }
    const std::string floorId = Text(room, "floor", "floor");
    const std::string ceilingId = Text(room, "ceiling", "ceiling");
    Json floors = Json::array({Piece(
        floorId, "Floor", "FloorController",
        {{"UniqueId", floorId}, {"FloorType", Text(room, "floor_type", "room_floor")}}, floor)});
    floors[0]["layer"] = kFloorLayer;
    Json ceilings = Json::array(
        {Piece(ceilingId, "Ceiling", "CeilingController", {{"UniqueId", ceilingId}}, ceiling)});

    // Spawn blockers keep an area of the room clear of part of a new house's mess.
    int blockerIndex = 0;
    for (const Json& blocker : room.value("blockers", Json::array())) {
        const std::vector<double> area = Numbers(blocker, "rect", 4);
        const double top = Number(blocker, "height", 1.0);
        const V3 min{area[0], y, area[1]}, max{area[2], y + top, area[3]};
        Json node = Node(id + "_blocker_" + std::to_string(++blockerIndex), (min + max) * 0.5);
        node["layer"] = 11;
        node["components"] = Json::array({Component("SpawnBlockerVolume"),
                                          Component("BoxCollider", {{"size", Vec(max - min)}})});
        blockers.push_back(node);
    }

    Json node = Node(id, center);
    node["components"] = Json::array({Component("RoomController", {{"UniqueId", id}})});
    // Children are placed in world terms: their positions are made relative to the room below.
    const auto relative = [&](Json list) {
        for (Json& child : list) {
            const auto& p = child["position"];
            child["position"] =
                Vec(V3{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()} - center);
        }
        return list;
    };
    node["children"] =
        Json::array({Json{{"name", "Walls"}, {"children", relative(walls)}},
                     Json{{"name", "Floors"}, {"children", relative(floors)}},
                     Json{{"name", "Ceilings"}, {"children", relative(ceilings)}},
                     Json{{"name", "Placers"}, {"children", relative(placers)}},
                     Json{{"name", "SpawnBlockers"}, {"children", relative(blockers)}}});
    return node;
}

// A solid over [x0, x1] x [z0, z1] standing on base, whose top rises from bottom at its low
// edge to top at its high edge, towards rise.
MeshData RampMesh(double x0, double z0, double x1, double z1, double base, double bottom,
                  double top, const std::string& rise, V3 pivot) {
    // Low edge l0-l1 and high edge h0-h1 on the base; their tops a0-a1 and t0-t1.
    V3 l0, l1, h0, h1, towards;
    const V3 up{0, 1, 0};
    if (rise == "north" || rise == "south") {
        const double low = rise == "north" ? z0 : z1, high = rise == "north" ? z1 : z0;
        l0 = {x0, base, low}, l1 = {x1, base, low}, h0 = {x0, base, high}, h1 = {x1, base, high};
        towards = {0, 0, rise == "north" ? 1.0 : -1.0};
    } else {
        const double low = rise == "east" ? x0 : x1, high = rise == "east" ? x1 : x0;
        l0 = {low, base, z0}, l1 = {low, base, z1}, h0 = {high, base, z0}, h1 = {high, base, z1};
        towards = {rise == "east" ? 1.0 : -1.0, 0, 0};
    }
    const V3 a0 = l0 + up * (bottom - base), a1 = l1 + up * (bottom - base);
    const V3 t0 = h0 + up * (top - base), t1 = h1 + up * (top - base);
    V3 slope = Cross(a1 - a0, t0 - a0);
    if (slope.y < 0) {
        slope = slope * -1.0;
    }
    slope = slope * (1.0 / std::sqrt(Dot(slope, slope)));
    V3 side = Cross(up, towards);
    if (Dot(l1 - l0, side) < 0) {
        side = side * -1.0;  // Points from edge end 0 to edge end 1.
    }
    MeshData mesh;
    mesh.AddQuad({a0, a1, t1, t0}, slope, pivot);
    mesh.AddQuad({l0, l1, h1, h0}, {0, -1, 0}, pivot);
    mesh.AddQuad({h0, h1, t1, t0}, towards, pivot);
    if (bottom > base) {
        mesh.AddQuad({l0, l1, a1, a0}, towards * -1.0, pivot);
    }
    mesh.AddQuad({l0, h0, t0, a0}, side * -1.0, pivot);
    mesh.AddQuad({l1, h1, t1, a1}, side, pivot);
    return mesh;
}

// A flight of steps on a storey, rising along "rise" ("north", "south", "east" or "west") over
// the rectangle from "bottom" to "top" (default: from this storey's floor to the next one's).
// The flight is solid down to the storey's floor.
Json BuildStairs(const Json& stairs, const std::vector<double>& storeys, int index) {
    const std::vector<double> rect = Numbers(stairs, "rect", 4);
    const int from = static_cast<int>(Number(stairs, "from", 0));
    if (from < 0 || from >= static_cast<int>(storeys.size())) {
        throw BuildError{"stairs stand on a storey the plan has not"};
    }
    const double base = storeys[static_cast<std::size_t>(from)];
    const double next = from + 1 < static_cast<int>(storeys.size())
                            ? storeys[static_cast<std::size_t>(from + 1)]
                            : base;
    const double y0 = Number(stairs, "bottom", base);
    const double y1 = Number(stairs, "top", next);
    if (!(y1 > y0) || y0 < base) {
        throw BuildError{"stairs must rise, from their storey's floor or above it"};
    }
    const std::string rise = Text(stairs, "rise", "north");
    const int steps = static_cast<int>(Number(stairs, "steps", 8));
    if (steps < 1) {
        throw BuildError{"stairs need at least one step"};
    }
    const double x0 = rect[0], z0 = rect[1], x1 = rect[2], z1 = rect[3];
    const V3 center{(x0 + x1) / 2, base, (z0 + z1) / 2};
    MeshData mesh;
    for (int i = 0; i < steps; ++i) {
        const double a = static_cast<double>(i) / steps, b = static_cast<double>(i + 1) / steps;
        const double top = y0 + (y1 - y0) * b;
        V3 min{x0, base, z0}, max{x1, top, z1};
        if (rise == "north") {
            min.z = z0 + (z1 - z0) * a;
            max.z = z0 + (z1 - z0) * b;
        } else if (rise == "south") {
            min.z = z1 - (z1 - z0) * b;
            max.z = z1 - (z1 - z0) * a;
        } else if (rise == "east") {
            min.x = x0 + (x1 - x0) * a;
            max.x = x0 + (x1 - x0) * b;
        } else {
            min.x = x1 - (x1 - x0) * b;
            max.x = x1 - (x1 - x0) * a;
        }
        mesh.AddBox(min, max, center);
    }
    // The steps are drawn; walking goes up a ramp over their noses, so that no cell of the
    // navigation mesh climbs more than an agent's step.
    Json drawn = mesh.Fields();
    drawn["collider"] = false;
    Json node = Node("Stairs_" + std::to_string(index), center);
    node["components"] = Json::array({Component("SceneMesh", drawn), Component("MeshRenderer")});
    Json ramp = Node("Ramp", {0, 0, 0});
    ramp["components"] = Json::array(
        {Component("SceneMesh", RampMesh(x0, z0, x1, z1, base, y0, y1, rise, center).Fields())});
    node["children"] = Json::array({ramp});
    return node;
}

// A solid platform (a stair landing) on a storey, up to "top".
Json BuildPlatform(const Json& platform, const std::vector<double>& storeys, int index) {
    const std::vector<double> rect = Numbers(platform, "rect", 4);
    const int storey = static_cast<int>(Number(platform, "storey", 0));
    if (storey < 0 || storey >= static_cast<int>(storeys.size())) {
        throw BuildError{"a platform stands on a storey the plan has not"};
    }
    const double base = storeys[static_cast<std::size_t>(storey)];
    const double top = Number(platform, "top", base + 1.0);
    const V3 min{rect[0], base, rect[1]}, max{rect[2], top, rect[3]};
    const V3 center{(min.x + max.x) / 2, base, (min.z + max.z) / 2};
    MeshData mesh;
    mesh.AddBox(min, max, center);
    Json node = Node("Platform_" + std::to_string(index), center);
    node["components"] =
        Json::array({Component("SceneMesh", mesh.Fields()), Component("MeshRenderer")});
    return node;
}

constexpr double kGrassStep = 0.4;  // The lawn's tile edge.

// The day: 20 minutes of real time; ambient light from a dark blue night to a neutral noon, and
// the sun's intensity from a faint glow at night to full at noon.
Json DayNightFields() {
    return Json{
        {"_secondsInFullDay", 1200},
        {"_nightDayAmbientColor",
         Json::array({Json::array({0.0, 0.05, 0.06, 0.12, 1}),
                      Json::array({0.25, 0.2, 0.18, 0.18, 1}), Json::array({0.5, 0.3, 0.3, 0.3, 1}),
                      Json::array({0.75, 0.22, 0.18, 0.16, 1}),
                      Json::array({1.0, 0.05, 0.06, 0.12, 1})})},
        {"_intensityCurve",
         Json::array({Json::array({0.0, 0.05}), Json::array({0.22, 0.05}), Json::array({0.3, 0.8}),
                      Json::array({0.5, 1}), Json::array({0.7, 0.8}), Json::array({0.78, 0.05}),
                      Json::array({1.0, 0.05})})}};
}

// The yard: a ground slab with its grid, marked as lawn ground; the lawn area, its grass layer
// and the markers; the outside space that keeps the yard's junk and backyard items.
Json BuildYard(const Json& yard) {
    const std::vector<double> rect = Numbers(yard, "rect", 4);
    const std::vector<double> lawn = Numbers(yard, "lawn", 4);
    Slab ground;
    ground.origin = {rect[0], 0, rect[1]};
    ground.u = {1, 0, 0};
    ground.v = {0, 0, 1};
    ground.n = {0, 1, 0};
    ground.lengthU = rect[2] - rect[0];
    ground.lengthV = rect[3] - rect[1];
    ground.thickness = 0.2;
    // The house stands on its own floors: the ground is cut out below it.
    if (const auto it = yard.find("house"); it != yard.end()) {
        const std::vector<double> house = Numbers(yard, "house", 4);
        ground.holes.push_back(
            {house[0] - rect[0], house[1] - rect[1], house[2] - rect[0], house[3] - rect[1]});
    }
    const V3 far = ground.origin + ground.u * ground.lengthU + ground.v * ground.lengthV;
    const V3 pivot = (ground.origin + far) * 0.5 - V3{0, 0.1, 0};
    MeshData mesh;
    for (const Rect2& cell : SolidCells(ground)) {
        mesh.AddBox({rect[0] + cell.u0, -0.2, rect[1] + cell.v0},
                    {rect[0] + cell.u1, 0, rect[1] + cell.v1}, pivot);
    }
    Json groundNode = Node("Ground", pivot);
    groundNode["components"] = Json::array(
        {Component("SceneMesh", mesh.Fields()), Component("MeshRenderer"),
         Component("GroundMarker"), Component("SceneMarker2"),
         Component("TileSurfaceBaker", {{"_bounds", BoundsJson({rect[0], -0.2, rect[1]},
                                                               {rect[2], kBakeMargin, rect[3]})},
                                        {"_step", 0.25},
                                        {"_raycastDirection", 4}})});
    const V3 lawnMin{lawn[0], 0, lawn[1]}, lawnMax{lawn[2], 0, lawn[3]};
    if (!(lawnMax.x > lawnMin.x) || !(lawnMax.z > lawnMin.z)) {
        throw BuildError{"the lawn is an empty rectangle"};
    }
    Json lawnNode = Node("LawnArea", (lawnMin + lawnMax) * 0.5);
    lawnNode["scale"] = Vec({lawn[2] - lawn[0], 1, lawn[3] - lawn[1]});
    lawnNode["components"] = Json::array({Component("SceneMarker")});
    // The grass layer: whole tiles of the lawn rectangle from its low corner, baked onto the
    // marked ground when the level starts.
    const int rows = static_cast<int>(std::floor((lawnMax.x - lawnMin.x) / kGrassStep + 1e-6));
    const int stride = static_cast<int>(std::floor((lawnMax.z - lawnMin.z) / kGrassStep + 1e-6));
    Json grassNode = Node("Lawn", lawnMin);
    grassNode["components"] = Json::array(
        {Component("GrassManager", {{"Size", Json::array({rows, stride})},
                                    {"GrassMaterial", "grass_material"},
                                    {"OvergrownGrassMaterial", "overgrown_grass_material"}})});
    Json markers = Json::array();
    const Json markerPoints = yard.value("markers", Json::object());
    for (const auto& [name, value] : markerPoints.items()) {
        const std::vector<double> p = Numbers(markerPoints, name.c_str(), 3);
        Json marker = Node(name, {p[0], p[1], p[2]});
        marker["components"] = Json::array({Component("SceneMarker")});
        markers.push_back(marker);
    }
    // The outside space sits at the origin, inside the house's cut-out, where the junk it spawns
    // stands while the ground's grid is checked.
    Json node{{"name", "Yard"}};
    node["components"] =
        Json::array({Component("OutsideSpaceManager", {{"_yardSurfaceBaker", "Ground"}})});
    node["children"] = Json::array(
        {groundNode, lawnNode, grassNode, Json{{"name", "Markers"}, {"children", markers}}});
    return node;
}

Json BuildScene(const Json& plan) {
    std::vector<double> storeys;
    for (const Json& level : plan.value("storeys", Json::array({0.0}))) {
        storeys.push_back(level.get<double>());
    }
    const double thickness = Number(plan, "wall_thickness", 0.1);
    Json rooms = Json::array();
    std::vector<Json> slots;
    std::vector<std::string> ids;
    for (const Json& room : plan.value("rooms", Json::array())) {
        rooms.push_back(BuildRoom(room, storeys, thickness, slots));
        ids.push_back(room["id"].get<std::string>());
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
        throw BuildError{"two rooms share an id"};
    }
    Json stairs = Json::array();
    int index = 0;
    for (const Json& flight : plan.value("stairs", Json::array())) {
        stairs.push_back(BuildStairs(flight, storeys, ++index));
    }
    index = 0;
    for (const Json& platform : plan.value("platforms", Json::array())) {
        stairs.push_back(BuildPlatform(platform, storeys, ++index));
    }
    Json house{{"name", "House"}};
    house["children"] = Json::array({Json{{"name", "Rooms"}, {"children", rooms}},
                                     Json{{"name", "Stairs"}, {"children", stairs}}});
    const std::vector<double> spawn = Numbers(plan, "spawn", 3);
    Json spawnPoint = Node("SpawnPoint", {spawn[0], spawn[1], spawn[2]});
    Json sun{
        {"name", "Sun"},
        {"rotation", Json::array({50, -30, 0})},
        {"components", Json::array({Json{{"type", "Light"}, {"fields", {{"type", "Directional"}}}},
                                    Component("DayNightCycleController", DayNightFields())})}};
    Json objects = Json::array({house, sun, spawnPoint});
    if (const auto it = plan.find("yard"); it != plan.end()) {
        objects.push_back(BuildYard(*it));
    }
    return Json{{"objects", objects}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: build_levels OUT_DIR PLAN...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path planPath = argv[i];
        std::ifstream in(planPath);
        std::stringstream text;
        text << in.rdbuf();
        const Json plan = Json::parse(text.str(), nullptr, false);
        // The build names the outputs after the plans' files: a plan's scene carries its name.
        const std::string scene = planPath.stem().string();
        if (!in || !plan.is_object() || plan.value("scene", std::string()) != scene) {
            std::cerr << "build_levels: " << planPath
                      << " is not a floor plan whose \"scene\" is its file name\n";
            status = 1;
            continue;
        }
        try {
            const Json built = BuildScene(plan);
            std::ofstream file(out / (scene + ".json"), std::ios::trunc);
            file << built.dump();
            if (!file) {
                std::cerr << "build_levels: cannot write " << (out / (scene + ".json")) << "\n";
                status = 1;
            }
        } catch (const BuildError& failure) {
            std::cerr << "build_levels: " << planPath << ": " << failure.message << "\n";
            status = 1;
        } catch (const Json::exception& failure) {
            std::cerr << "build_levels: " << planPath << ": " << failure.what() << "\n";
            status = 1;
        }
    }
    return status;
}
