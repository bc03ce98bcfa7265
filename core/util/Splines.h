#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

// One authored point of a path: where and how the object stands at a time.
struct SplineNode {
    SplineNode() = default;
    SplineNode(const engine::Vector3& point, const engine::Quaternion& rot, float time,
               const engine::Vector2& easeIO)
        : Point(point), Rot(rot), Time(time), EaseIO(easeIO) {}

    engine::Vector3 Point;
    engine::Quaternion Rot;
    float Time = 0.0f;
    // Ease-in bound k1 and ease-out bound k2, both in 0..1; (0, 1) is no easing.
    engine::Vector2 EaseIO{0.0f, 1.0f};
};

enum class SplineEndPointsMode : std::int32_t { AUTO = 0, AUTOCLOSED = 1, EXPLICIT = 2 };
enum class SplineWrapMode { ONCE = 0, LOOP = 1 };
enum class SplineOrientationMode { NODE = 0, TANGENT = 1 };
using SplineEndCallback = std::function<void()>;

// Moves its object along a cubic Hermite curve through the nodes, turning it by spherical
// quadrangle interpolation of the node rotations when rotations are on.
class SplineInterpolator : public engine::Component {
public:
    static constexpr const char* kStateReset = "Reset";
    static constexpr const char* kStateOnce = "Once";
    static constexpr const char* kStateLoop = "Loop";
    static constexpr const char* kStateStopped = "Stopped";

    SplineInterpolator();

    void Reset();
    // The three calls below are refused with an error unless the state is "Reset".
    bool AddPoint(const engine::Vector3& position, const engine::Quaternion& rotation, float time,
                  const engine::Vector2& easeInOut);
    // Closes the path back to its first point at joiningPointTime.
    bool SetAutoCloseMode(float joiningPointTime);
    // Starts moving; false with an error when the state or the number of points is wrong.
    bool StartInterpolation(SplineEndCallback endCallback, bool rotations, SplineWrapMode mode);

    // The path position at a time, without moving anything. Times before the start read the
    // first point and times after the end read the last one.
    engine::Vector3 GetHermiteAtTime(float time) const;

    const std::string& State() const { return m_state; }
    SplineEndPointsMode EndPointsMode() const { return m_endPointsMode; }
    const std::vector<SplineNode>& Nodes() const { return m_nodes; }
    float CurrentTime() const { return m_currentTime; }
    int CurrentIndex() const { return m_currentIndex; }

    // The easing of a segment's normalised time u by the bounds k1, k2; (0, 1) gives u itself.
    // u is taken into 0..1 first, so the result is always finite.
    static float Ease(float u, float k1, float k2);

protected:
    void Update(float dt) override;

private:
    bool RefuseUnlessReset(const char* error) const;
    // Normalised, eased time within segment index at time.
    float SegmentTime(int index, float time) const;
    engine::Vector3 Hermite(int index, float u) const;
    engine::Quaternion Squad(int index, float u) const;
    void Finish();

    SplineEndPointsMode m_endPointsMode = SplineEndPointsMode::AUTO;
    std::vector<SplineNode> m_nodes;
    std::string m_state;
    bool m_rotations = false;
    SplineEndCallback m_endCallback;
    float m_currentTime = 0.0f;
    int m_currentIndex = 1;
};

// Builds a path from the descendants of SplineRoot (sorted by name) and plays it on the
// SplineInterpolator of its own object.
class SplineController : public engine::Component {
public:
    float Duration = 10.0f;
    SplineOrientationMode OrientationMode = SplineOrientationMode::NODE;
    SplineWrapMode WrapMode = SplineWrapMode::ONCE;
    bool AutoStart = true;
    bool AutoClose = true;
    bool HideOnExecute = true;

    engine::SceneObject* SplineRoot() const { return m_splineRoot.Get(); }
    void SetSplineRoot(engine::SceneObject* root) { m_splineRoot.Reset(root); }

    // Starts the interpolator on the collected points; without points it does nothing.
    void FollowSpline();
    // The active descendants of SplineRoot, itself excluded, sorted by object name.
    std::vector<engine::SceneObject*> GetTransforms() const;

    // Fields: "splineRoot" (a path below this object's parent, or an object name in the scene),
    // "duration", "orientationMode" ("NODE", "TANGENT"), "wrapMode" ("ONCE", "LOOP"),
    // "autoStart", "autoClose", "hideOnExecute".
    void ReadFields(const engine::Json& fields) override;

protected:
    void Start() override;

private:
    void SetUpInterpolator(const std::vector<engine::SceneObject*>& points);
    void ResolveSplineRootName();

    engine::Handle<engine::SceneObject> m_splineRoot;
    std::string m_splineRootName;
    engine::Handle<SplineInterpolator> m_interpolator;
    std::vector<engine::Handle<engine::SceneObject>> m_points;
};

}  // namespace game
