/*
 * Builds cubes, rays and arrows out of single line segments and hands them to one of two
 * process-wide sinks. The sinks are plain pointers, neither owned nor locked here, so whoever sets
 * one must clear it before destroying it. Line does the null check for every shape.
 */
#include "core/util/DebugDraw.h"

namespace game {

using engine::Color;
using engine::Vector3;

namespace {
IDebugLineSink* g_sink = nullptr;
IDebugLineSink* g_gizmoSink = nullptr;

void Line(IDebugLineSink* sink, const Vector3& from, const Vector3& to, const Color& color) {
    if (sink != nullptr) {
        sink->DrawLine(from, to, color);
    }
}

void Arrow(IDebugLineSink* sink, const Vector3& position, const Vector3& direction,
           const Color& color, float headLength, float headAngle) {
    Line(sink, position, position + direction, color);
    const engine::Quaternion look = engine::Quaternion::LookRotation(direction);
    const Vector3 tip = position + direction;
    // Both strokes start at the tip and point backwards: with a headAngle of 20 they turn 200 and
    // 160 degrees from the direction, which puts them 20 degrees to either side of the shaft.
    for (const float turn : {180.0f + headAngle, 180.0f - headAngle}) {
        const Vector3 head =
            look * engine::Quaternion::Euler(Vector3(0.0f, turn, 0.0f)) * Vector3::Forward();
        Line(sink, tip, tip + head * headLength, color);
    }
}
}  // namespace

IDebugLineSink* DebugLines::Sink() {
    return g_sink;
}
void DebugLines::SetSink(IDebugLineSink* sink) {
    g_sink = sink;
}
IDebugLineSink* DebugLines::GizmoSink() {
    return g_gizmoSink;
}
void DebugLines::SetGizmoSink(IDebugLineSink* sink) {
    g_gizmoSink = sink;
}

void DebugDrawUtils::DrawCube(const Vector3& centre, float edge, const Color& color) {
    const float h = edge * 0.5f;
    // Bit 0 of i picks the sign of x, bit 1 that of y, bit 2 that of z: corner 5 (binary 101) lies
    // at (+h, -h, +h) from the centre.
    auto corner = [&](int i) {
        return centre +
               Vector3((i & 1) != 0 ? h : -h, (i & 2) != 0 ? h : -h, (i & 4) != 0 ? h : -h);
    };
    // Corners differing in exactly one bit share an edge.
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            // Drawing only from the end whose bit is clear gives each edge once: 24 corner and bit
            // pairs, half of them skipped, leave 12.
            if ((i & bit) == 0) {
                Line(g_sink, corner(i), corner(i | bit), color);
            }
        }
    }
}

void DebugDrawUtils::DrawRay(const Vector3& start, const Vector3& vector, const Color& color) {
    Line(g_sink, start, start + vector, color);
}

void DebugArrow::ForGizmo(const Vector3& position, const Vector3& direction, const Color& color,
                          float headLength, float headAngle) {
    Arrow(g_gizmoSink, position, direction, color, headLength, headAngle);
}

void DebugArrow::ForDebug(const Vector3& position, const Vector3& direction, const Color& color,
                          float headLength, float headAngle) {
    Arrow(g_sink, position, direction, color, headLength, headAngle);
}

}  // namespace game
