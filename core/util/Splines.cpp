/*
 * Moves a scene object along a smooth curve through timed points. SplineController collects the
 * active objects under a root, sorts them by name, gives them times and hands them to
 * SplineInterpolator, whose Update then sets position and rotation frame by frame. The
 * interpolator expects the order Reset, AddPoint, optionally SetAutoCloseMode, then
 * StartInterpolation, and refuses the last three outside the reset state. In the finished node
 * list the first and last nodes just shape the curve, which runs from node 1 to the next-to-last
 * node.
 */
#include "core/util/Splines.h"

#include <algorithm>
#include <cctype>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace game {

using engine::Log;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

constexpr const char* kErrorAddPoints = "Cannot add points after start";
constexpr const char* kErrorChangeMode = "Cannot change mode after start";
constexpr const char* kErrorStart = "First reset, add points and then call here";
constexpr const char* kErrorPointCount = "Invalid number of points";

// Quaternion logarithm of a unit quaternion: a pure quaternion (w = 0).
glm::quat Logarithm(const glm::quat& q) {
    const glm::vec3 axis(q.x, q.y, q.z);
    const float sine = glm::length(axis);
    // Near the identity angle / sine approaches 1, so the axis part is returned as it is rather
    // than divided by almost zero.
    if (sine < 1e-6f) {
        return glm::quat(0.0f, axis);
    }
    const float angle = std::atan2(sine, q.w);
    return glm::quat(0.0f, axis * (angle / sine));
}

// Quaternion exponential of a pure quaternion.
glm::quat Exponential(const glm::quat& q) {
    const glm::vec3 axis(q.x, q.y, q.z);
    const float angle = glm::length(axis);
    if (angle < 1e-6f) {
        return glm::quat(1.0f, axis);
    }
    return glm::quat(std::cos(angle), axis * (std::sin(angle) / angle));
}

// Spherical interpolation that keeps the given orientation of b (no shortest-way flip).
glm::quat SlerpNoInvert(const glm::quat& a, const glm::quat& b, float t) {
    const float cosine = Mathf::Clamp(glm::dot(a, b), -1.0f, 1.0f);
    // Above 0.9999 the sine is under about 0.015, too small to divide by reliably, so a normalised
    // linear blend is used.
    if (Mathf::Abs(cosine) > 0.9999f) {
        return glm::normalize(a * (1.0f - t) + b * t);
    }
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    return (a * std::sin((1.0f - t) * angle) + b * std::sin(t * angle)) / sine;
}

// The inner control rotation at q1 between its neighbours q0 and q2.
glm::quat Intermediate(const glm::quat& q0, const glm::quat& q1, const glm::quat& q2) {
    const glm::quat inverse = glm::inverse(q1);
    // Both turns are measured from q1; equal turns to opposite sides cancel out, and the control
    // rotation is then q1 itself.
    const glm::quat sum = Logarithm(inverse * q2) + Logarithm(inverse * q0);
    return glm::normalize(q1 * Exponential(sum * -0.25f));
}

}  // namespace

SplineInterpolator::SplineInterpolator() {
    Reset();
}

// Index 1 is the first curve segment, as node 0 lies before the curve. The end callback is left
// alone; the next accepted StartInterpolation replaces it.
void SplineInterpolator::Reset() {
    m_nodes.clear();
    m_currentTime = 0.0f;
    m_currentIndex = 1;
    m_endPointsMode = SplineEndPointsMode::AUTO;
    m_rotations = false;
    m_state = kStateReset;
}

bool SplineInterpolator::RefuseUnlessReset(const char* error) const {
    if (m_state == kStateReset) {
        return false;
    }
    Log::Error(error);
    return true;
}

bool SplineInterpolator::AddPoint(const Vector3& position, const Quaternion& rotation, float time,
                                  const Vector2& easeInOut) {
    if (RefuseUnlessReset(kErrorAddPoints)) {
        return false;
    }
    m_nodes.emplace_back(position, rotation, time, easeInOut);
    return true;
}

bool SplineInterpolator::SetAutoCloseMode(float joiningPointTime) {
    if (RefuseUnlessReset(kErrorChangeMode)) {
        return false;
    }
    // Closing needs a first point to return to.
    if (m_nodes.empty()) {
        Log::Error(kErrorPointCount);
        return false;
    }
    m_endPointsMode = SplineEndPointsMode::AUTOCLOSED;

    SplineNode closing = m_nodes.front();
    closing.Time = joiningPointTime;
    m_nodes.push_back(closing);

    const SplineNode& first = m_nodes[0];
    const SplineNode& second = m_nodes[1];
    const SplineNode& last = m_nodes[m_nodes.size() - 1];
    const SplineNode& beforeLast = m_nodes[m_nodes.size() - 2];
    const Vector3 initDir = Vector3(second.Point - first.Point).Normalized();
    const Vector3 endDir = Vector3(beforeLast.Point - last.Point).Normalized();
    const float firstLength = Vector3::Distance(first.Point, second.Point);
    const float lastLength = Vector3::Distance(beforeLast.Point, last.Point);

    // The outer control points continue the path across the join, so it is entered and left in the
    // same direction. On a square (0,0), (1,0), (1,1), (0,1) the one before the start falls on
    // (0,1) and the one after the end on (1,0).
    SplineNode before = first;
    before.Point = first.Point + endDir * firstLength;
    SplineNode after = last;
    after.Point = first.Point + initDir * lastLength;
    // Both nodes are complete copies by now, because inserting invalidates the references taken
    // above.
    m_nodes.insert(m_nodes.begin(), before);
    m_nodes.push_back(after);
    return true;
}

bool SplineInterpolator::StartInterpolation(SplineEndCallback endCallback, bool rotations,
                                            SplineWrapMode mode) {
    if (RefuseUnlessReset(kErrorStart)) {
        return false;
    }
    // The state leaves reset before the counts are checked, so after a failed start Reset has to
    // be called before points can be added again.
    m_state = mode == SplineWrapMode::ONCE ? kStateOnce : kStateLoop;
    m_rotations = rotations;
    m_endCallback = std::move(endCallback);

    if (m_nodes.size() < 2) {
        Log::Error(kErrorPointCount);
        return false;
    }
    if (m_rotations) {
        // Consecutive rotations in one hemisphere, so every turn takes the short way.
        for (std::size_t i = 1; i < m_nodes.size(); ++i) {
            // q and -q are the same rotation, so flipping the sign changes the way taken between
            // nodes and not the pose. Going forward compares with a neighbour already settled, and
            // the copies made for AUTO below inherit the sign.
            if (Quaternion::Dot(m_nodes[i].Rot, m_nodes[i - 1].Rot) < 0.0f) {
                m_nodes[i].Rot = Quaternion(-glm::quat(m_nodes[i].Rot));
            }
        }
    }
    if (m_endPointsMode == SplineEndPointsMode::EXPLICIT && m_nodes.size() < 4) {
        Log::Error(kErrorPointCount);
        return false;
    }
    if (m_endPointsMode == SplineEndPointsMode::AUTO) {
        // Copies, since inserting would invalidate references into the list. Doubling both ends
        // turns two points into four nodes, the fewest Update works with.
        const SplineNode first = m_nodes.front();
        const SplineNode last = m_nodes.back();
        m_nodes.insert(m_nodes.begin(), first);
        m_nodes.push_back(last);
    }
    return true;
}

// Maps u to eased progress: a sine start up to k1, constant speed up to k2, then a sine slow-down.
// Dividing by f, the total of the three parts, makes the end come out at 1. With k1 = 0.25 and k2
// = 0.75, u = 0.5 gives s of about 0.409 and f of about 0.818, hence 0.5.
float SplineInterpolator::Ease(float u, float k1, float k2) {
    u = Mathf::Clamp01(u);
    k1 = Mathf::Clamp01(k1);
    k2 = Mathf::Clamp01(k2);
    // Leaving here also avoids 0 / 0 in the last branch when k2 is 1.
    if (u >= 1.0f) {
        return 1.0f;
    }
    constexpr float kTwoOverPi = 2.0f / Mathf::Pi;
    const float f = k1 * kTwoOverPi + k2 - k1 + (1.0f - k2) * kTwoOverPi;
    float s = 0.0f;
    if (u < k1) {
        s = k1 * kTwoOverPi * (Mathf::Sin(u / k1 * Mathf::Pi / 2.0f - Mathf::Pi / 2.0f) + 1.0f);
    } else if (u < k2) {
        s = k1 * kTwoOverPi + u - k1;
    } else {
        s = k1 * kTwoOverPi + k2 - k1 +
            (1.0f - k2) * kTwoOverPi * Mathf::Sin((u - k2) / (1.0f - k2) * Mathf::Pi / 2.0f);
    }
    return s / f;
}

float SplineInterpolator::SegmentTime(int index, float time) const {
    const SplineNode& from = m_nodes[static_cast<std::size_t>(index)];
    const SplineNode& to = m_nodes[static_cast<std::size_t>(index) + 1];
    const float length = to.Time - from.Time;
    // A segment of no length is already at its end.
    const float u = length > 0.0f ? (time - from.Time) / length : 1.0f;
    return Ease(u, from.EaseIO.x, from.EaseIO.y);
}

// Cubic curve from p1 to p2. The tangent at a node is half the vector between its two neighbours,
// so adjoining segments share it. Nodes index - 1 to index + 2 are read, which limits index to 1
// through count - 3. At u = 0.5 the weights of p1, p2, t1 and t2 are 0.5, 0.5, 0.125 and -0.125.
Vector3 SplineInterpolator::Hermite(int index, float u) const {
    const auto at = [this, index](int offset) -> const Vector3& {
        return m_nodes[static_cast<std::size_t>(index + offset)].Point;
    };
    const Vector3& p0 = at(-1);
    const Vector3& p1 = at(0);
    const Vector3& p2 = at(1);
    const Vector3& p3 = at(2);
    const Vector3 t1 = Vector3(p2 - p0) * 0.5f;
    const Vector3 t2 = Vector3(p3 - p1) * 0.5f;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return p1 * (2.0f * u3 - 3.0f * u2 + 1.0f) + p2 * (3.0f * u2 - 2.0f * u3) +
           t1 * (u3 - 2.0f * u2 + u) + t2 * (u3 - u2);
}

Quaternion SplineInterpolator::Squad(int index, float u) const {
    const auto at = [this, index](int offset) -> glm::quat {
        return m_nodes[static_cast<std::size_t>(index + offset)].Rot;
    };
    const glm::quat q0 = at(-1);
    const glm::quat q1 = at(0);
    const glm::quat q2 = at(1);
    const glm::quat q3 = at(2);
    const glm::quat a = Intermediate(q0, q1, q2);
    const glm::quat b = Intermediate(q1, q2, q3);
    // The outer weight 2u(1 - u) is 0 at both ends and 0.5 in the middle, so the curve passes
    // through q1 and q2 while the inner controls a and b bend it in between.
    const glm::quat result =
        SlerpNoInvert(SlerpNoInvert(q1, q2, u), SlerpNoInvert(a, b, u), 2.0f * u * (1.0f - u));
    return Quaternion(result).Normalized();
}

Vector3 SplineInterpolator::GetHermiteAtTime(float time) const {
    const int count = static_cast<int>(m_nodes.size());
    if (count < 4) {
        // No curve yet: the only point there is, if any.
        return m_nodes.empty() ? Vector3() : m_nodes.front().Point;
    }
    const SplineNode& end = m_nodes[static_cast<std::size_t>(count - 2)];
    if (time >= end.Time) {
        return end.Point;
    }
    // Segment 0 would read the control point before node 0; the curve starts at segment 1.
    int segment = count - 3;
    // Takes the first segment that ends after time. Points at 0, 1 and 2 s in AUTO mode give node
    // times 0, 0, 1, 2, 2, so time 1.5 skips segment 1 and takes segment 2, with 0.5 before
    // easing.
    for (int c = 1; c <= count - 3; ++c) {
        if (m_nodes[static_cast<std::size_t>(c) + 1].Time > time) {
            segment = c;
            break;
        }
    }
    return Hermite(segment, SegmentTime(segment, time));
}

void SplineInterpolator::Finish() {
    // Stopped is set before the callback runs, so a restart made inside it is not overwritten.
    m_state = kStateStopped;
    const SplineNode& end = m_nodes[m_nodes.size() - 2];
    engine::Transform& transform = GetTransform();
    transform.SetPosition(end.Point);
    if (m_rotations) {
        transform.SetRotation(end.Rot);
    }
    // Called from a copy: the callback may reset the path or start the next one with its own.
    if (const SplineEndCallback callback = m_endCallback) {
        callback();
    }
}

void SplineInterpolator::Update(float dt) {
    const int count = static_cast<int>(m_nodes.size());
    if (m_state == kStateReset || m_state == kStateStopped || count < 4) {
        return;
    }
    m_currentTime += dt;
    // A frame longer than a segment walks over every segment it passed, at most once each.
    while (m_currentTime >= m_nodes[static_cast<std::size_t>(m_currentIndex) + 1].Time) {
        if (m_currentIndex < count - 3) {
            ++m_currentIndex;
            continue;
        }
        if (m_state == kStateLoop) {
            // Time past the end is dropped, and the break below allows one restart per update;
            // with all node times at 0 the loop would otherwise not end.
            m_currentTime = 0.0f;
            m_currentIndex = 1;
        } else {
            Finish();
            return;  // The end callback may have reset the nodes or started another path.
        }
        break;
    }
    const float u = SegmentTime(m_currentIndex, m_currentTime);
    GetTransform().SetPosition(Hermite(m_currentIndex, u));
    if (m_rotations) {
        GetTransform().SetRotation(Squad(m_currentIndex, u));
    }
}

// SplineController

namespace {

// Names compared letter by letter without regard to case; names that differ only in case then
// put a lower-case letter before its capital at the first place they differ ("p1" before "P1"),
// as a culture-aware text comparison does.
bool NameLess(const SceneObject* a, const SceneObject* b) {
    const std::string& left = a->Name();
    const std::string& right = b->Name();
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Comparing both ways tells a real difference from a tie: if neither name is less, they differ
    // in case at most.
    const bool caseless =
        std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    const bool caselessReverse =
        std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    if (caseless != caselessReverse) {
        return caseless;
    }
    const auto differ = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (differ.first == left.end()) {
        return false;  // The same name.
    }
    return std::islower(static_cast<unsigned char>(*differ.first)) != 0 &&
           std::isupper(static_cast<unsigned char>(*differ.second)) != 0;
}

void CollectActive(SceneObject& object, std::vector<SceneObject*>& out) {
    engine::Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        SceneObject& child = transform.GetChild(i)->Object();
        if (child.ActiveInHierarchy()) {
            out.push_back(&child);
            CollectActive(child, out);
        }
    }
}

}  // namespace

std::vector<SceneObject*> SplineController::GetTransforms() const {
    std::vector<SceneObject*> points;
    SceneObject* root = m_splineRoot.Get();
    if (root == nullptr || !root->ActiveInHierarchy()) {
        return points;
    }
    CollectActive(*root, points);
    // Names set the order of travel character by character, so P10 comes before P2. Equal names
    // keep their hierarchy order through the stable sort.
    std::stable_sort(points.begin(), points.end(), NameLess);
    return points;
}

void SplineController::Start() {
    ResolveSplineRootName();
    m_interpolator.Reset(GetComponent<SplineInterpolator>());
    m_points.clear();
    for (SceneObject* point : GetTransforms()) {
        m_points.emplace_back(point);
    }
    // Hiding must follow the collecting, as GetTransforms returns nothing for an inactive root;
    // FollowSpline works from the stored handles.
    if (HideOnExecute && m_splineRoot) {
        m_splineRoot->SetActive(false);
    }
    if (AutoStart) {
        FollowSpline();
    }
}

void SplineController::FollowSpline() {
    std::vector<SceneObject*> points;
    for (const auto& point : m_points) {
        if (point) {
            points.push_back(point.Get());
        }
    }
    if (points.empty() || !m_interpolator) {
        return;
    }
    SetUpInterpolator(points);
    m_interpolator->StartInterpolation(nullptr, true, WrapMode);
}

void SplineController::SetUpInterpolator(const std::vector<SceneObject*>& points) {
    SplineInterpolator& interpolator = *m_interpolator;
    interpolator.Reset();
    const int count = static_cast<int>(points.size());
    // An open path has one interval fewer than points, and a closed one needs another for the way
    // back. With 4 points and a Duration of 6, open gives times 0, 2, 4, 6, while closed gives 0,
    // 1.5, 3, 4.5 and the join at 6. Max keeps a single point from dividing by zero.
    const int steps = AutoClose ? count : Mathf::Max(1, count - 1);
    const float step = Duration / static_cast<float>(steps);
    const Vector2 noEase(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const engine::Transform& transform = points[static_cast<std::size_t>(i)]->GetTransform();
        Quaternion rotation = transform.Rotation();
        // The last point of an open path has no next point to face and keeps its own rotation; in
        // a closed one it faces the first point.
        const bool hasNext = AutoClose || i + 1 < count;
        if (OrientationMode == SplineOrientationMode::TANGENT && hasNext) {
            const engine::Transform& next =
                points[static_cast<std::size_t>((i + 1) % count)]->GetTransform();
            rotation =
                Quaternion::LookRotation(next.Position() - transform.Position(), transform.Up());
        }
        interpolator.AddPoint(transform.Position(), rotation, step * static_cast<float>(i), noEase);
    }
    if (AutoClose) {
        interpolator.SetAutoCloseMode(step * static_cast<float>(count));
    }
}

void SplineController::ResolveSplineRootName() {
    if (m_splineRoot || m_splineRootName.empty()) {
        return;
    }
    SceneObject* parent = Object().Parent();
    engine::Transform* found =
        parent != nullptr ? parent->GetTransform().Find(m_splineRootName) : nullptr;
    SceneObject* root =
        found != nullptr ? &found->Object() : GetRuntime().FindObject(m_splineRootName, true);
    m_splineRoot.Reset(root);
}

void SplineController::ReadFields(const engine::Json& fields) {
    // Current values serve as defaults, so missing keys leave the fields unchanged. The name is
    // turned into an object later, in Start.
    m_splineRootName = JsonExtensions::GetString(fields, "splineRoot", m_splineRootName);
    Duration = JsonExtensions::GetFloat(fields, "duration", Duration);
    AutoStart = JsonExtensions::GetBool(fields, "autoStart", AutoStart);
    AutoClose = JsonExtensions::GetBool(fields, "autoClose", AutoClose);
    HideOnExecute = JsonExtensions::GetBool(fields, "hideOnExecute", HideOnExecute);
    const std::string orientation = JsonExtensions::GetString(fields, "orientationMode");
    if (!orientation.empty()) {
        OrientationMode =
            orientation == "TANGENT" ? SplineOrientationMode::TANGENT : SplineOrientationMode::NODE;
    }
    const std::string wrap = JsonExtensions::GetString(fields, "wrapMode");
    if (!wrap.empty()) {
        WrapMode = wrap == "LOOP" ? SplineWrapMode::LOOP : SplineWrapMode::ONCE;
    }
}

}  // namespace game
