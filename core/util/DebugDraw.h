#pragma once

#include "engine/Math.h"

namespace game {

// Where development lines go: the platform's debug lines or the editor's gizmo lines. Nothing
// is drawn while no sink is set (headless runs).
class IDebugLineSink {
public:
    virtual ~IDebugLineSink() = default;
    virtual void DrawLine(const engine::Vector3& from, const engine::Vector3& to,
                          const engine::Color& color) = 0;
};

class DebugLines {
public:
    static IDebugLineSink* Sink();
    static void SetSink(IDebugLineSink* sink);
    static IDebugLineSink* GizmoSink();
    static void SetGizmoSink(IDebugLineSink* sink);
};

// Outlines of boxes and rays as debug lines.
class DebugDrawUtils {
public:
    // The twelve edges of the axis-aligned cube.
    static void DrawCube(const engine::Vector3& centre, float edge, const engine::Color& color);
    static void DrawRay(const engine::Vector3& start, const engine::Vector3& vector,
                        const engine::Color& color);
};

// An arrow: a line along the direction and two head strokes at its tip.
class DebugArrow {
public:
    // With the gizmo lines.
    static void ForGizmo(const engine::Vector3& position, const engine::Vector3& direction,
                         const engine::Color& color, float headLength = 0.25f,
                         float headAngle = 20.0f);
    // With the debug lines.
    static void ForDebug(const engine::Vector3& position, const engine::Vector3& direction,
                         const engine::Color& color, float headLength = 0.25f,
                         float headAngle = 20.0f);
};

}  // namespace game
