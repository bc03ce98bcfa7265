#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Input;
class Runtime;
struct Graphics;
}  // namespace engine

namespace engine::desktop {

// An RGBA image, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // x from the left, y from the top; transparent black outside the image.
    Color32 At(int x, int y) const;
};

// Writes the image as an 8-bit RGBA PNG; false (logged) when the file cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& path);

struct WindowOptions {
    std::string title = "Renovation";
    int width = 1280;
    int height = 720;
    // Paces frames by the display's refresh; without it the caller keeps its own pace.
    bool vsync = true;
    bool hidden = false;
};

// Figures of the last rendered frame.
struct FrameStats {
    int meshDraws = 0;
    int triangles = 0;
    int uiItems = 0;
    int glyphs = 0;
    int missingGlyphs = 0;           // Characters no installed font has; drawn as nothing.
    double buildMilliseconds = 0.0;  // CPU time gathering what to draw.
    double frameMilliseconds = 0.0;  // The whole frame, GL work included.
};

// The desktop window: an SDL window with an OpenGL 3.3 core context that draws the runtime's
// rendering records and UI draw lists, and feeds keyboard, mouse and game controllers into the
// platform input.
//
// Input mapping, onto what the game's input readers read: keys to key codes (the player's keys
// W A S D, left Shift, E, Q, Space, P and R, Escape); the mouse position, buttons (0 left,
// 1 right, 2 middle) and wheel ("Mouse ScrollWheel") as the mouse; the left button also presses
// the UI through the UI cameras; while the right button is held (or mouse look is switched on)
// the mouse turns relative, its motion is the axes "Mouse X" and "Mouse Y" (a tenth of a unit a
// pixel) and the left button holds the key E (use) instead of pressing the screens; WASD also
// drive the axes "Horizontal" and "Vertical"; game controllers drive "Joystick Horizontal/Vertical
// 1/2" and the buttons "Joystick A/B/X/Y".
class DesktopWindow {
public:
    // A window on the current display; nothing (logged) when no display or GL 3.3 is there.
    static std::unique_ptr<DesktopWindow> Open(Runtime& runtime, const WindowOptions& options);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Where input goes; nullptr sends it nowhere. Also maps the desktop keys and axes on it.
    void SetInput(Input* input);
    // The run's fog and ambient light; without it the defaults.
    void SetGraphics(const Graphics* graphics);
    // Called with the new size in pixels after the window was resized (and once at once).
    void SetResizeListener(std::function<void(int width, int height)> listener);
    void SetMouseLook(bool on);

    // Handles the pending window events; false once the window was asked to close.
    bool PumpEvents();
    // Draws the cameras of the runtime and its UI roots, then shows the frame.
    void Render();
    // The last rendered frame.
    Image Capture() const;
    IntVector2 Size() const;
    const FrameStats& Stats() const;

    // Queues synthetic window events, handled by the next PumpEvents exactly like real ones:
    // a JSON list of objects with "type" one of
    //   "key"    {"key": key code name, "down"}
    //   "motion" {"x", "y"} (window pixels from the top left) or {"dx", "dy"} (relative)
    //   "button" {"button": 0 left | 1 right | 2 middle, "down", "x", "y"}
    //   "wheel"  {"y"}
    //   "stick"  {"stick": 1 left | 2 right, "x", "y"} (a game controller, y up)
    //   "pad"    {"button": "A" | "B" | "X" | "Y", "down"}
    //   "resize" {"width", "height"} (asks the window system at once)
    //   "quit"   {}
    // False (logged) when the text is not such a list; nothing is queued then.
    bool QueueEvents(std::string_view jsonText);

    struct Impl;

private:
    explicit DesktopWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The text layout of the desktop renderer, usable without a window.
struct ShapedText {
    int glyphs = 0;
    int missingGlyphs = 0;
    float width = 0.0f;  // Pixels of the widest line.
    int lines = 0;
};
// Shapes text at a pixel size, wrapped at maxWidth pixels (0: no wrapping).
ShapedText ShapeText(std::string_view text, int pixelSize, float maxWidth = 0.0f);

}  // namespace engine::desktop
