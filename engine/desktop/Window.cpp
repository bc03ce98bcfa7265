/*
 * Runs an SDL window with an OpenGL 3.3 core context and ties it to the runtime: events go in to
 * Input and the UI cameras, frames and sound come out. Open sets up SDL, the window, the context,
 * the renderer and the sound in that order, and returns null when a step the window depends on
 * fails. PumpEvents drains SDL's queue through OnEvent; Render builds, draws and shows one frame.
 * QueueEvents puts scripted events on the same SDL queue, so they take the path of real input at
 * the next PumpEvents. A process-wide count of windows decides when SDL quits.
 */
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/desktop/AudioOutput.h"
#include "engine/desktop/Desktop.h"
#include "engine/desktop/Renderer.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"

namespace engine::desktop {

namespace {

// Mouse motion in pixels to the look axes.
constexpr float kMouseLookScale = 0.1f;

// Read in both directions: from scancode to key for incoming events and from key to scancode for
// scripted ones. Neither side may appear twice, or the two lookups would stop being inverses.
// Scancodes name physical positions, so WASD stays in place on other keyboard layouts.
constexpr std::pair<SDL_Scancode, KeyCode> kKeys[] = {
    {SDL_SCANCODE_A, KeyCode::A},
    {SDL_SCANCODE_B, KeyCode::B},
    {SDL_SCANCODE_C, KeyCode::C},
    {SDL_SCANCODE_D, KeyCode::D},
    {SDL_SCANCODE_E, KeyCode::E},
    {SDL_SCANCODE_F, KeyCode::F},
    {SDL_SCANCODE_G, KeyCode::G},
    {SDL_SCANCODE_H, KeyCode::H},
    {SDL_SCANCODE_I, KeyCode::I},
    {SDL_SCANCODE_J, KeyCode::J},
    {SDL_SCANCODE_K, KeyCode::K},
    {SDL_SCANCODE_L, KeyCode::L},
    {SDL_SCANCODE_M, KeyCode::M},
    {SDL_SCANCODE_N, KeyCode::N},
    {SDL_SCANCODE_O, KeyCode::O},
    {SDL_SCANCODE_P, KeyCode::P},
    {SDL_SCANCODE_Q, KeyCode::Q},
    {SDL_SCANCODE_R, KeyCode::R},
    {SDL_SCANCODE_S, KeyCode::S},
    {SDL_SCANCODE_T, KeyCode::T},
    {SDL_SCANCODE_U, KeyCode::U},
    {SDL_SCANCODE_V, KeyCode::V},
    {SDL_SCANCODE_W, KeyCode::W},
    {SDL_SCANCODE_X, KeyCode::X},
    {SDL_SCANCODE_Y, KeyCode::Y},
    {SDL_SCANCODE_Z, KeyCode::Z},
    {SDL_SCANCODE_0, KeyCode::Alpha0},
    {SDL_SCANCODE_1, KeyCode::Alpha1},
    {SDL_SCANCODE_2, KeyCode::Alpha2},
    {SDL_SCANCODE_3, KeyCode::Alpha3},
    {SDL_SCANCODE_4, KeyCode::Alpha4},
    {SDL_SCANCODE_5, KeyCode::Alpha5},
    {SDL_SCANCODE_6, KeyCode::Alpha6},
    {SDL_SCANCODE_7, KeyCode::Alpha7},
    {SDL_SCANCODE_8, KeyCode::Alpha8},
    {SDL_SCANCODE_9, KeyCode::Alpha9},
    {SDL_SCANCODE_SPACE, KeyCode::Space},
    {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_TAB, KeyCode::Tab},
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
    {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
    {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
    {SDL_SCANCODE_RALT, KeyCode::RightAlt},
    {SDL_SCANCODE_UP, KeyCode::UpArrow},
    {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
    {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
};

// Gives nothing for a key outside the table, and OnEvent then ignores the event.
std::optional<KeyCode> KeyFromScancode(SDL_Scancode code) {
    for (const auto& [scancode, key] : kKeys) {
        if (scancode == code) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<SDL_Scancode> ScancodeFromKey(KeyCode code) {
    for (const auto& [scancode, key] : kKeys) {
        if (key == code) {
            return scancode;
        }
    }
    return std::nullopt;
}

// SDL mouse buttons to the platform's: 0 left, 1 right, 2 middle.
int ButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // SDL numbers the further buttons from 4, so its button 4 becomes 3 here.
            return button - 1;
    }
}

// The inverse of ButtonIndex, for scripted events: 0, 1 and 2 become SDL's 1, 3 and 2, and 3
// becomes 4.
Uint8 SdlButton(int index) {
    switch (index) {
        case 0:
            return SDL_BUTTON_LEFT;
        case 1:
            return SDL_BUTTON_RIGHT;
        case 2:
            return SDL_BUTTON_MIDDLE;
        default:
            return static_cast<Uint8>(index + 1);
    }
}

// Only these four face buttons reach the input; OnEvent drops other controller buttons.
constexpr std::pair<SDL_GameControllerButton, KeyCode> kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, KeyCode::JoystickButton0},
    {SDL_CONTROLLER_BUTTON_B, KeyCode::JoystickButton1},
    {SDL_CONTROLLER_BUTTON_X, KeyCode::JoystickButton2},
    {SDL_CONTROLLER_BUTTON_Y, KeyCode::JoystickButton3},
};

// Counts the subsystems this process started, so that SDL quits with the last window.
int g_sdlUsers = 0;

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its driver when the window closes, which would leave the driver's allocations
// without a library name to match the leak suppressions below; holding it loaded keeps the name.
void HoldGlDriver() {
    // A function-local static, so the driver is looked for once per process, however many windows
    // open. RTLD_NODELETE keeps the library mapped even if its handle is closed.
    static const bool held = [] {
        for (const char* path :
             {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE) != nullptr) {
                return true;
            }
        }
        return false;
    }();
    (void)held;
}
#else
void HoldGlDriver() {}
#endif

// Without an explicit choice, SDL's drivers without a screen do not count as a display.
bool RealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    const std::string name = driver;
    // Setting SDL_VIDEODRIVER counts as the explicit choice, so a run without a screen can still
    // open a window on the offscreen driver by naming it.
    return (name != "offscreen" && name != "dummy") || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace

// The window's state and event handling. Its destructor is the one teardown path, both for an open
// window and for an Open that gives up halfway, so it has to cope with a missing window or
// context.
struct DesktopWindow::Impl {
    Runtime& runtime;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    // Filled by the renderer's Build and read by its Draw; kept between frames.
    FrameList frame;
    FrameStats stats;
    std::unique_ptr<AudioOutput> audio = std::make_unique<AudioOutput>();
    // Not owned, and null until SetInput. The object must outlive its use here, or be detached
    // with SetInput(nullptr).
    Input* input = nullptr;
    const Graphics* graphics = nullptr;
    std::function<void(int, int)> resizeListener;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    // The camera that took the last left press. Moves and the release go to it even when the
    // pointer has left its elements.
    Handle<ui::UiCamera> pressedCamera;
    int width = 0;
    int height = 0;
    // Two independent reasons to look around: mouseLook is set by the caller, lookHeld lasts while
    // the right button is down. Either one captures the mouse.
    bool mouseLook = false;
    bool lookHeld = false;
    // While the mouse looks, the left button uses: it holds the key E down with the key itself.
    bool useKeyHeld = false;
    bool useButtonHeld = false;
    Vector2 mouse;  // Window pixels from the top left.

    explicit Impl(Runtime& r) : runtime(r) {}

    ~Impl() {
        // GL objects go while their context lives, the sound device before SDL quits.
        audio.reset();
        if (context != nullptr) {
            // Another window's context may be current at this point, and the renderer's GL objects
            // must be deleted in their own.
            SDL_GL_MakeCurrent(window, context);
            renderer.reset();
        }
        for (auto& [id, controller] : controllers) {
            SDL_GameControllerClose(controller);
        }
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        // Matches the increment in Open, which comes before the Impl is built. SDL_Quit runs last,
        // after the controllers, context and window are gone.
        if (--g_sdlUsers == 0) {
            SDL_Quit();
        }
    }

    Vector2 ScreenPoint(float x, float y) const {
        // Turns a position counted from the top left into one counted from the bottom left, taken
        // at the pixel's centre. With a height of 600, (10, 0) becomes (10.5, 599.5).
        return {x + 0.5f, static_cast<float>(height) - y - 0.5f};
    }

    // The key E is down while the key or the use button holds it.
    void SetUse(bool button, bool key) {
        // Input hears about E only when the combined state changes. If the key is held and the use
        // button is then pressed and released, nothing is injected; E goes up when the key does.
        const bool was = useButtonHeld || useKeyHeld;
        useButtonHeld = button;
        useKeyHeld = key;
        if (input != nullptr && was != (button || key)) {
            input->InjectKey(KeyCode::E, button || key);
        }
    }

    void UpdateRelativeMode() {
        // In relative mode SDL hides the cursor and reports motion without stopping at the
        // window's edge.
        SDL_SetRelativeMouseMode(mouseLook || lookHeld ? SDL_TRUE : SDL_FALSE);
    }

    // Prefers the first enabled camera with an element under the point and falls back to the first
    // enabled one, so a press on empty space still reaches a camera. Null when none is enabled.
    ui::UiCamera* CameraAt(const Vector2& point) {
        ui::UiCamera* first = nullptr;
        for (ui::UiCamera* camera : runtime.FindObjectsOfType<ui::UiCamera>()) {
            if (!camera->IsActiveAndEnabled()) {
                continue;
            }
            if (camera->HitTest(point) != nullptr) {
                return camera;
            }
            if (first == nullptr) {
                first = camera;
            }
        }
        return first;
    }

    // UI roots hit-test and draw at the window's size.
    void SyncScreenSizes() {
        for (ui::UiRoot* root : ui::UiRoot::All(runtime)) {
            if (root->ScreenSize().x != width || root->ScreenSize().y != height) {
                root->SetScreenSize({width, height});
            }
        }
    }

    // Sizes are kept at 1 or more, so later code never sees an empty screen. The input and the UI
    // roots are updated before the listener runs, which can therefore rely on the new size in
    // both.
    void Resized(int w, int h) {
        width = std::max(1, w);
        height = std::max(1, h);
        if (input != nullptr) {
            input->SetScreenSize(width, height);
        }
        SyncScreenSizes();
        if (resizeListener) {
            resizeListener(width, height);
        }
    }

    void OnEvent(const SDL_Event& event, Vector2& look) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The drawable, which is larger than the window on high-density screens.
                    int w = event.window.data1;
                    int h = event.window.data2;
                    SDL_GL_GetDrawableSize(window, &w, &h);
                    Resized(w, h);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so a held key gives one press and one release.
                if (event.key.repeat == 0 && input != nullptr) {
                    if (const auto key = KeyFromScancode(event.key.keysym.scancode)) {
                        if (*key == KeyCode::E) {
                            // E goes through SetUse because the left button can hold it too;
                            // injecting it directly would let one source release what the other
                            // still holds.
                            SetUse(useButtonHeld, event.type == SDL_KEYDOWN);
                        } else {
                            input->InjectKey(*key, event.type == SDL_KEYDOWN);
                        }
                    }
                }
                break;
            case SDL_MOUSEMOTION: {
                if (mouseLook || lookHeld) {
                    // Motion adds up over the whole pump and PumpEvents injects it once. SDL's y
                    // grows downwards, so it is negated to make looking up positive. The stored
                    // mouse position stays where it was.
                    look += Vector2(static_cast<float>(event.motion.xrel),
                                    static_cast<float>(-event.motion.yrel));
                    break;
                }
                mouse = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
                const Vector2 point = ScreenPoint(mouse.x, mouse.y);
                if (input != nullptr) {
                    input->InjectMousePosition(point);
                }
                if (ui::UiCamera* camera = pressedCamera.Get()) {
                    camera->PointerMove(0, point);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                const int button = ButtonIndex(event.button.button);
                // Pressed while looking, or released after such a press: the use button, not a
                // press of the screens.
                if (button == 0 && (down ? mouseLook || lookHeld : useButtonHeld)) {
                    SetUse(down, useKeyHeld);
                    break;
                }
                // While looking, the pointer is captured, so the last free position is used
                // instead of the event's.
                if (!(mouseLook || lookHeld)) {
                    mouse = {static_cast<float>(event.button.x),
                             static_cast<float>(event.button.y)};
                }
                const Vector2 point = ScreenPoint(mouse.x, mouse.y);
                if (input != nullptr) {
                    // The position goes in before the button, so that the click is seen at the
                    // point where it happened.
                    input->InjectMousePosition(point);
                    input->InjectMouseButton(button, down);
                }
                if (button == 0) {
                    if (down) {
                        // Chosen once per press. The release clears it, so later moves are not
                        // sent to a camera nobody is pressing.
                        pressedCamera.Reset(CameraAt(point));
                        if (ui::UiCamera* camera = pressedCamera.Get()) {
                            camera->PointerDown(0, point);
                        }
                    } else if (ui::UiCamera* camera = pressedCamera.Get()) {
                        camera->PointerUp(0, point);
                        pressedCamera.Reset();
                    }
                } else if (button == 1) {
                    // The right button has already been injected as an ordinary button above;
                    // holding it also turns the view.
                    lookHeld = down;
                    UpdateRelativeMode();
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                if (input != nullptr) {
                    input->InjectScroll({event.wheel.preciseX, event.wheel.preciseY});
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                    // The added event carries a device index, while the removed event carries an
                    // instance id. Storing by instance id is what lets the removal find its
                    // controller.
                    controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] =
                        controller;
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (const auto found = controllers.find(event.cdevice.which);
                    found != controllers.end()) {
                    SDL_GameControllerClose(found->second);
                    controllers.erase(found);
                }
                break;
            case SDL_CONTROLLERAXISMOTION: {
                if (input == nullptr) {
                    break;
                }
                // Sticks up are positive, as on the keys.
                float value = std::clamp(event.caxis.value / 32767.0f, -1.0f, 1.0f);
                // Dead zone for sticks that do not rest exactly at zero. The rest is not rescaled:
                // 0.14 becomes 0, while 0.16 stays 0.16.
                if (std::abs(value) < 0.15f) {
                    value = 0.0f;
                }
                switch (event.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        // The event's controller id is not looked at, so several controllers drive
                        // the same axes and the latest event wins.
                        input->InjectAxis("Joystick Horizontal 1", value);
                        break;
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        input->InjectAxis("Joystick Vertical 1", -value);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        input->InjectAxis("Joystick Horizontal 2", value);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        input->InjectAxis("Joystick Vertical 2", -value);
                        break;
                    default:
                        break;
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (input == nullptr) {
                    break;
                }
                for (const auto& [button, key] : kControllerButtons) {
                    if (button == event.cbutton.button) {
                        input->InjectKey(key, event.type == SDL_CONTROLLERBUTTONDOWN);
                    }
                }
                break;
            default:
                break;
        }
    }
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(Runtime& runtime, const WindowOptions& options) {
    // SDL is started for the first window only; a failure here leaves the count untouched.
    if (g_sdlUsers == 0 &&
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("No display for a window: ") + SDL_GetError());
        return nullptr;
    }
    // Raised before the Impl exists, because from here on an early return destroys the Impl and so
    // lowers the count again.
    ++g_sdlUsers;
    auto impl = std::make_unique<Impl>(runtime);
    if (!RealDisplay()) {
        Log::Warning("No display for a window");
        return nullptr;
    }
    HoldGlDriver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // Missing sound is not fatal: the failure is logged and the window opens anyway.
        Log::Warning(std::string("No sound output: ") + SDL_GetError());
    }
    // The attributes apply to windows and contexts created afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (impl->window == nullptr) {
        Log::Warning(std::string("The window could not open: ") + SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    // epoxy reports the version of the current context, which SDL_GL_CreateContext has just made
    // current; 33 stands for 3.3.
    if (impl->context == nullptr || epoxy_gl_version() < 33) {
        Log::Warning(std::string("OpenGL 3.3 is not available: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    if (!impl->renderer->Init()) {
        return nullptr;
    }
    impl->audio->Open();
    int w = 0;
    int h = 0;
    // Taken from the drawable and not from the options, since the two differ on high-density
    // screens.
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    impl->width = std::max(1, w);
    impl->height = std::max(1, h);
    Log::Info("Window open: " + std::to_string(impl->width) + "x" + std::to_string(impl->height) +
              ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is complete, because std::unique_ptr needs the full type to delete it.
DesktopWindow::~DesktopWindow() = default;

// Passes on the current size at once, since the input would otherwise not learn it before the next
// resize. Null detaches the input, after which events for it are dropped.
void DesktopWindow::SetInput(Input* input) {
    m_impl->input = input;
    if (input == nullptr) {
        return;
    }
    input->SetTouchSupported(false);
    input->SetScreenSize(m_impl->width, m_impl->height);
    input->MapAxis("Horizontal", {KeyCode::D, KeyCode::A});
    input->MapAxis("Vertical", {KeyCode::W, KeyCode::S});
    input->MapButton("Joystick A", KeyCode::JoystickButton0);
    input->MapButton("Joystick B", KeyCode::JoystickButton1);
    input->MapButton("Joystick X", KeyCode::JoystickButton2);
    input->MapButton("Joystick Y", KeyCode::JoystickButton3);
}

void DesktopWindow::SetGraphics(const Graphics* graphics) {
    // A borrowed pointer, handed to the renderer's Build on each Render, so it has to stay valid
    // until it is replaced.
    m_impl->graphics = graphics;
}

void DesktopWindow::SetResizeListener(std::function<void(int, int)> listener) {
    m_impl->resizeListener = std::move(listener);
    // Called straight away with the current size, so a listener needs no separate first setup. An
    // empty function removes the listener.
    if (m_impl->resizeListener) {
        m_impl->resizeListener(m_impl->width, m_impl->height);
    }
}

void DesktopWindow::SetMouseLook(bool on) {
    m_impl->mouseLook = on;
    m_impl->UpdateRelativeMode();
}

// Returns false once a quit event has been seen. The queue is still drained to the end, so input
// that follows the quit in the queue is not lost.
bool DesktopWindow::PumpEvents() {
    bool open = true;
    Vector2 look;
    SDL_Event event;
    m_impl->SyncScreenSizes();
    while (SDL_PollEvent(&event) != 0) {
        // Repeated for each event because handling the previous one can run UI code that creates a
        // root, which must have the right size before the next hit test.
        m_impl->SyncScreenSizes();
        if (event.type == SDL_QUIT) {
            open = false;
            continue;
        }
        m_impl->OnEvent(event, look);
    }
    if (m_impl->input != nullptr) {
        // Injected on every pump, also when nothing moved, so that the axes fall back to zero. 30
        // pixels to the right in one pump give 3.0.
        m_impl->input->InjectAxis("Mouse X", look.x * kMouseLookScale);
        m_impl->input->InjectAxis("Mouse Y", look.y * kMouseLookScale);
    }
    return open;
}

void DesktopWindow::Render() {
    Impl& impl = *m_impl;
    const auto start = std::chrono::steady_clock::now();
    impl.renderer->Build(impl.runtime, impl.graphics, impl.width, impl.height, impl.frame,
                         impl.stats);
    const auto built = std::chrono::steady_clock::now();
    impl.renderer->Draw(impl.frame, impl.width, impl.height);
    SDL_GL_SwapWindow(impl.window);
    impl.audio->Update(impl.runtime);
    const auto end = std::chrono::steady_clock::now();
    // The build time covers Build alone. The frame time also takes in drawing, the buffer swap and
    // the sound update, so with vsync it can include the wait for the screen.
    impl.stats.buildMilliseconds = std::chrono::duration<double, std::milli>(built - start).count();
    impl.stats.frameMilliseconds = std::chrono::duration<double, std::milli>(end - start).count();
}

Image DesktopWindow::Capture() const {
    return m_impl->renderer->Capture();
}

IntVector2 DesktopWindow::Size() const {
    return {m_impl->width, m_impl->height};
}

const FrameStats& DesktopWindow::Stats() const {
    return m_impl->stats;
}

// The script is checked in full before anything is pushed: an error in the last entry leaves SDL's
// queue as it was. Nothing is handled here; the events wait for the next PumpEvents.
bool DesktopWindow::QueueEvents(std::string_view jsonText) {
    // Parsing with exceptions turned off gives a discarded value for malformed text, which the
    // array test then rejects.
    const Json script = Json::parse(jsonText, nullptr, false);
    if (!script.is_array()) {
        Log::Error("Window events are not a list");
        return false;
    }
    const Uint32 windowId = SDL_GetWindowID(m_impl->window);
    std::vector<SDL_Event> events;
    std::optional<IntVector2> resize;
    // Follows the pointer through the script, starting from its real position, so that relative
    // motion can be worked out between entries.
    Vector2 last = m_impl->mouse;
    for (const Json& entry : script) {
        if (!entry.is_object()) {
            Log::Error("Window event is not an object");
            return false;
        }
        const std::string type = entry.value("type", "");
        // Zeroed, so fields not set below hold 0. For a key this means repeat is 0, which OnEvent
        // requires.
        SDL_Event event{};
        if (type == "key") {
            const auto key = KeyCodeFromName(entry.value("key", ""));
            const auto scancode = key ? ScancodeFromKey(*key) : std::nullopt;
            if (!scancode) {
                Log::Error("Window event names an unknown key");
                return false;
            }
            const bool down = entry.value("down", true);
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = windowId;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = *scancode;
            event.key.keysym.sym = SDL_GetKeyFromScancode(*scancode);
        } else if (type == "motion") {
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = windowId;
            // With dx or dy the motion is relative and the pointer stays in place, which suits
            // looking around.
            if (entry.contains("dx") || entry.contains("dy")) {
                event.motion.xrel = entry.value("dx", 0);
                event.motion.yrel = entry.value("dy", 0);
                event.motion.x = static_cast<Sint32>(last.x);
                event.motion.y = static_cast<Sint32>(last.y);
            } else {
                const Vector2 to{entry.value("x", 0.0f), entry.value("y", 0.0f)};
                event.motion.x = static_cast<Sint32>(to.x);
                event.motion.y = static_cast<Sint32>(to.y);
                // Absolute motion carries the difference as well, so it also turns the view while
                // looking. From (100, 100) to (130, 90) the relative part is 30 and -10.
                event.motion.xrel = static_cast<Sint32>(to.x - last.x);
                event.motion.yrel = static_cast<Sint32>(to.y - last.y);
                last = to;
            }
        } else if (type == "button") {
            const bool down = entry.value("down", true);
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = windowId;
            event.button.button = SdlButton(entry.value("button", 0));
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            // A press without coordinates happens where the script last left the pointer.
            if (entry.contains("x") || entry.contains("y")) {
                last = {entry.value("x", 0.0f), entry.value("y", 0.0f)};
            }
            event.button.x = static_cast<Sint32>(last.x);
            event.button.y = static_cast<Sint32>(last.y);
        } else if (type == "wheel") {
            event.type = SDL_MOUSEWHEEL;
            event.wheel.windowID = windowId;
            event.wheel.y = entry.value("y", 0);
            // OnEvent reads the precise value, so fractions of a step survive; the whole number is
            // for SDL's own field.
            event.wheel.preciseY = entry.value("y", 0.0f);
        } else if (type == "stick") {
            // Two axis events of the first controller; SDL's y grows downwards.
            const int stick = entry.value("stick", 1);
            if (stick != 1 && stick != 2) {
                Log::Error("Window event names an unknown stick");
                return false;
            }
            const auto raw = [](float value) {
                return static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
            };
            event.type = SDL_CONTROLLERAXISMOTION;
            event.caxis.axis = stick == 1 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
            event.caxis.value = raw(entry.value("x", 0.0f));
            // The x event is pushed here. The same struct is then changed into the y event, which
            // the common push at the end of the loop adds.
            events.push_back(event);
            event.caxis.axis = stick == 1 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
            // Scripts give up as positive. A y of 1 becomes -32767 here, and OnEvent negates it
            // again, so the axis receives 1. Values inside the dead zone still arrive as 0.
            event.caxis.value = raw(-entry.value("y", 0.0f));
        } else if (type == "pad") {
            const std::string name = entry.value("button", "");
            const std::map<std::string, SDL_GameControllerButton> buttons{
                {"A", SDL_CONTROLLER_BUTTON_A},
                {"B", SDL_CONTROLLER_BUTTON_B},
                {"X", SDL_CONTROLLER_BUTTON_X},
                {"Y", SDL_CONTROLLER_BUTTON_Y}};
            const auto found = buttons.find(name);
            if (found == buttons.end()) {
                Log::Error("Window event names an unknown controller button");
                return false;
            }
            const bool down = entry.value("down", true);
            event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            event.cbutton.button = static_cast<Uint8>(found->second);
            event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        } else if (type == "resize") {
            // Not an SDL event, so it is kept aside and applied after the loop. With several
            // resizes in a script the last one counts.
            resize = IntVector2{std::max(1, entry.value("width", 1)),
                                std::max(1, entry.value("height", 1))};
            continue;
        } else if (type == "quit") {
            event.type = SDL_QUIT;
        } else {
            Log::Error("Window event of unknown type: " + type);
            return false;
        }
        events.push_back(event);
    }
    for (SDL_Event& event : events) {
        SDL_PushEvent(&event);
    }
    // Size still returns the old values after this; they change when PumpEvents handles the
    // resulting event.
    if (resize) {
        // Asks the window system, which answers with the window's own resize event.
        SDL_SetWindowSize(m_impl->window, resize->x, resize->y);
    }
    return true;
}

}  // namespace engine::desktop

#if defined(__SANITIZE_ADDRESS__)
// The system libraries under the window (D-Bus, Mesa's software GL, X) keep allocations until
// the process ends; they are not leaks of the game.
extern "C" const char* __lsan_default_suppressions() {
    // The leak sanitizer calls this function by name and ignores leaks whose call stack matches
    // one of the patterns, one per line. The swrast_dri entry depends on HoldGlDriver keeping that
    // library loaded.
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libX11.so\n";
}
#endif
