/*
 * Implements small, mostly independent UI components: tooltips, long taps, child layouts, icon
 * buttons, labels, a level slider, a frame-rate text and the privacy link. Components commonly
 * read their settings in ReadFields, look up widgets or connect listeners in Awake, and then react
 * to signals or frame updates. Listeners and delayed callbacks capture a handle instead of a raw
 * this pointer and test it before acting, because the component may be gone by then. Missing parts
 * are usually tolerated by doing nothing, in some cases with a log message.
 */
#include "ui/CommonWidgets.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/ui/Events.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/Widget.h"
#include "ui/UiUtils.h"

namespace game {

using engine::Log;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::ui::Widget;

// UIbaseTooltip

void UIbaseTooltip::OnInit() {
    m_rootWidget.Reset(GetRootWidget());
}

// Starts an alpha tween on the root widget and keeps a handle to it in m_fade, so that the next
// show or hide can stop it. Without this, a hide interrupted by a new show could still switch the
// tooltip off.
void UIbaseTooltip::Fade(float alpha, std::function<void()> done) {
    // A fade still running belongs to the previous show or hide: its completion must not act.
    if (engine::Tween* running = m_fade.Get()) {
        running->Kill(false);
    }
    Widget* widget = m_rootWidget.Get();
    // With no widget there is nothing to animate, but done must still run, or OnHide would never
    // deactivate the view.
    if (widget == nullptr) {
        if (done) {
            done();
        }
        return;
    }
    engine::Tween& tween = engine::ui::UiTweens::Alpha(*widget, alpha, kFadeSeconds);
    if (done) {
        tween.OnComplete(std::move(done));
    }
    m_fade.Reset(&tween);
}

void UIbaseTooltip::OnShow() {
    Fade(1.0f, nullptr);
}

void UIbaseTooltip::OnHide() {
    // The tooltip may be destroyed during the fade, so the completion goes through a handle.
    const engine::Handle<UIbaseTooltip> self(this);
    Fade(0.0f, [self] {
        if (UIbaseTooltip* tooltip = self.Get()) {
            tooltip->SetMainRootActive(false);
        }
    });
}

void UIbaseTooltip::SetTooltipType(TooltipType type, const std::any& data) {
    (void)data;
    Type = type;
}

void UIbaseTooltip::SetPosition(const Vector3& worldPosition) {
    Widget* widget = m_rootWidget.Get();
    if (widget == nullptr) {
        return;
    }
    // The world position has to be set first, since setting it afterwards would overwrite the
    // raise. The raise is added in the parent's local units: a widget 90 high moves up by 60.
    engine::Transform& transform = widget->GetTransform();
    transform.SetPosition(worldPosition);
    Vector3 local = transform.LocalPosition();
    local.y += static_cast<float>(widget->Height()) / 1.5f;
    transform.SetLocalPosition(local);
}

UIbaseTooltip* UIbaseTooltip::Create(TooltipType type, const std::any& data,
                                     const ViewParameters* params, engine::Transform* parent) {
    if (type != TooltipType::ItemHolderTooltip) {
        return nullptr;
    }
    SceneObject* object = AssetManager::AddUiChild(parent, kResourceName);
    UIbaseTooltip* tooltip = object != nullptr ? object->GetComponent<UIbaseTooltip>() : nullptr;
    if (tooltip == nullptr) {
        return nullptr;
    }
    // Init comes before positioning and showing because both use the root widget that OnInit
    // stores; without it SetPosition would return without moving anything.
    tooltip->Init();
    tooltip->SetTooltipType(type, data);
    if (params != nullptr) {
        const auto it = params->find("parentLocalCorners");
        if (it != params->end()) {
            // The pointer form of any_cast gives null for another type instead of throwing, so a
            // wrongly typed corner leaves the tooltip where it was created.
            if (const auto* corner = std::any_cast<Vector3>(&it->second)) {
                tooltip->SetPosition(*corner);
            }
        }
    }
    tooltip->Show();
    return tooltip;
}

// UILongTap

void UILongTap::ReadFields(const engine::Json& fields) {
    LongTapDuration = JsonExtensions::GetFloat(fields, "longTapDuration", LongTapDuration);
}

void UILongTap::Awake() {
    m_receiver.Reset(GetComponent<ICanUiLongTap>());
    // A missing receiver is only logged. The listener is still connected, and OnPress then ignores
    // the events.
    if (!m_receiver) {
        Log::Error("UILongTap can't find ICanUiLongTap on " + Name() + " gameObject");
    }
    const engine::Handle<UILongTap> self(this);
    m_pressListener = engine::ui::EventListener::Get(Object()).OnPress.Connect(
        [self](SceneObject& object, bool pressed) {
            if (UILongTap* tap = self.Get()) {
                tap->OnPress(object, pressed);
            }
        });
}

// A press sets the deadline that Update checks: pressed at 10.0 s with a duration of 0.5, it is
// 10.5 s. A release clears m_pressing, so Update no longer reports it. Receivers get
// OnTapCancelled on a release even when OnLongTap has already been sent for that press.
void UILongTap::OnPress(SceneObject& object, bool pressed) {
    ICanUiLongTap* receiver = m_receiver.Get();
    if (receiver == nullptr) {
        return;
    }
    m_pressing = pressed;
    if (pressed) {
        m_pressed.Reset(&object);
        m_deadline = GetRuntime().GetTime().RealtimeSinceStartup() + LongTapDuration;
        receiver->OnTapStarted(LongTapDuration);
    } else {
        receiver->OnTapCancelled();
    }
}

// Real time, so that a hold lasts as long for the player whatever the frame rate or time scale.
void UILongTap::Update(float) {
    if (!m_pressing || GetRuntime().GetTime().RealtimeSinceStartup() <= m_deadline) {
        return;
    }
    // The pointer is taken before the handle is reset, and the state is cleared before the
    // receiver is called. One hold therefore gives one OnLongTap, however long it goes on.
    SceneObject* pressed = m_pressed.Get();
    m_pressed.Reset();
    m_pressing = false;
    ICanUiLongTap* receiver = m_receiver.Get();
    // Either object may have been destroyed during the hold; then the tap is dropped silently.
    if (receiver != nullptr && pressed != nullptr) {
        receiver->OnLongTap(*pressed);
    }
}

// Layouts

void UiChildWidgetsLayout::Awake() {
    m_ownWidget.Reset(GetComponent<Widget>());
    // Without a widget of its own the layout has no size signal to follow, and is rebuilt only by
    // OnEnable or a direct call.
    if (Widget* own = m_ownWidget.Get()) {
        const engine::Handle<UiChildWidgetsLayout> self(this);
        m_sizeListener = own->OnDimensionsChanged.Connect([self] {
            if (UiChildWidgetsLayout* layout = self.Get()) {
                layout->Rebuild();
            }
        });
    }
}

// Collects the widgets afresh for each rebuild, so added or removed children need no bookkeeping.
// Adding or removing a child doesn't itself trigger a rebuild here. Children that are not alive
// are skipped and take up no cell.
std::vector<Widget*> UiChildWidgetsLayout::ChildWidgets() const {
    std::vector<Widget*> widgets;
    const engine::Transform& transform = GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        SceneObject& child = transform.GetChild(i)->Object();
        if (child.IsAlive()) {
            if (Widget* widget = child.GetComponent<Widget>()) {
                widgets.push_back(widget);
            }
        }
    }
    return widgets;
}

// A layout without a widget counts as zero-sized, which gives zero-sized cells in
// UiWidgetsArrangement.
Vector2 UiChildWidgetsLayout::ContainerSize() const {
    const Widget* own = GetComponent<Widget>();
    return own != nullptr
               ? Vector2(static_cast<float>(own->Width()), static_cast<float>(own->Height()))
               : Vector2::Zero();
}

namespace {

// Half the span of count cells, in cells: 0 for 1, 0.5 for 2, 1 for 3.
float HalfSpan(int count) {
    return static_cast<float>(count - 1) / 2.0f;
}

// Keeps the local z, so a layout doesn't alter the depth of the widget.
void PlaceXY(Widget& widget, float x, float y) {
    engine::Transform& transform = widget.GetTransform();
    transform.SetLocalPosition(Vector3(x, y, transform.LocalPosition().z));
}

}  // namespace

void UiWidgetsArrangement::Rebuild() {
    const std::vector<Widget*> widgets = ChildWidgets();
    // Also guards the divisions below: with no widgets and no MaxInRow, perLine would be 0.
    if (widgets.empty()) {
        return;
    }
    const Vector2 container = ContainerSize();
    const int n = static_cast<int>(widgets.size());
    const bool horizontal = ArrangementType == WidgetsArrangementType::Horizontal;
    const int perLine = MaxInRow > 0 ? MaxInRow : n;
    // Integer division rounded up, so a partly filled last line is counted: (5 + 2 - 1) / 2 = 3.
    m_lineCount = MaxInRow > 0 ? (n + MaxInRow - 1) / MaxInRow : 1;
    // Along the line and across the lines, in cells.
    const float along = static_cast<float>(perLine);
    const float across = static_cast<float>(m_lineCount);
    m_cellSize = horizontal ? Vector2(container.x / along, container.y / across)
                            : Vector2(container.x / across, container.y / along);
    // Sizes are cut to whole units while positions use the exact cell size. Three cells across 100
    // give widgets 33 wide at steps of 33.33, so the rounding doesn't add up along the line.
    const int width = static_cast<int>(m_cellSize.x);
    const int height = static_cast<int>(m_cellSize.y);

    for (int i = 0; i < n; ++i) {
        Widget& widget = *widgets[static_cast<std::size_t>(i)];
        widget.SetSize(width, height);
        const float place = static_cast<float>(i % perLine);
        const float line = static_cast<float>(i / perLine);
        // Horizontal fills a row towards larger x, with later rows at smaller y. Vertical swaps
        // the roles: it fills a column towards smaller y, with later columns at larger x.
        if (horizontal) {
            PlaceXY(widget, m_cellSize.x * (place - HalfSpan(perLine)),
                    m_cellSize.y * (HalfSpan(m_lineCount) - line));
        } else {
            PlaceXY(widget, m_cellSize.x * (line - HalfSpan(m_lineCount)),
                    m_cellSize.y * (HalfSpan(perLine) - place));
        }
    }
}

void UiWidgetsArrangement::ReadFields(const engine::Json& fields) {
    const std::string type = JsonExtensions::GetString(fields, "arrangementType");
    // An empty type keeps the current value; any other text than "Vertical" selects Horizontal.
    if (!type.empty()) {
        ArrangementType = type == "Vertical" ? WidgetsArrangementType::Vertical
                                             : WidgetsArrangementType::Horizontal;
    }
    MaxInRow = JsonExtensions::GetInt(fields, "maxInRow", MaxInRow);
}

// The circle's radius is half the shorter side plus the offset, so a negative offset pulls the
// widgets inwards: 200 x 100 with -10 gives 40. Index 0 sits at angle 0, on the positive x side,
// and the others follow in equal steps of 6.28 / n radians, about 1.57 for four widgets. Sizes are
// left alone.
void UiCircleArrangement::Rebuild() {
    const std::vector<Widget*> widgets = ChildWidgets();
    if (widgets.empty()) {
        return;
    }
    const Vector2 container = ContainerSize();
    const float radius = engine::Mathf::Min(container.x, container.y) / 2.0f +
                         static_cast<float>(OffsetFromSideInPixels);
    const float n = static_cast<float>(widgets.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const float angle = static_cast<float>(i) * 6.28f / n;
        PlaceXY(*widgets[i], radius * std::cos(angle), radius * std::sin(angle));
    }
}

void UiCircleArrangement::ReadFields(const engine::Json& fields) {
    OffsetFromSideInPixels =
        JsonExtensions::GetInt(fields, "offsetFromSideInPixels", OffsetFromSideInPixels);
}

// UiIconButtonView

namespace {

// Hands the pointer back unchanged, so that a setter can log and test for a missing part in one if
// statement and otherwise do nothing.
template <class T>
T* PartOrWarn(T* part, const char* warning) {
    if (part == nullptr) {
        Log::Warning(warning);
    }
    return part;
}

}  // namespace

// Assigns the parts directly from code, as an alternative to the paths that ReadFields takes.
void UiIconButtonView::SetParts(engine::ui::Sprite* icon, engine::ui::Sprite* background,
                                engine::ui::Sprite* fill, engine::ui::Label* label) {
    m_iconSprite.Set(icon);
    m_backgroundSprite.Set(background);
    m_fillSprite.Set(fill);
    m_label.Set(label);
}

void UiIconButtonView::ReadFields(const engine::Json& fields) {
    m_iconSprite.Read(fields, "iconSprite");
    m_backgroundSprite.Read(fields, "backgroundSprite");
    m_fillSprite.Read(fields, "fillSprite");
    m_label.Read(fields, "label");
    ButtonId = JsonExtensions::GetString(fields, "buttonId", ButtonId);
}

void UiIconButtonView::SetIconByKey(std::string_view key) {
    if (auto* icon = PartOrWarn(IconSprite(), "Icon sprite is null")) {
        UiUtils::SetSpriteByKey(icon, key);
    }
}

void UiIconButtonView::SetIconColor(const engine::Color& color) {
    if (auto* icon = PartOrWarn(IconSprite(), "Icon sprite is null")) {
        icon->SetColor(color);
    }
}

void UiIconButtonView::SetBackgroundColor(const engine::Color& color) {
    if (auto* background = PartOrWarn(BackgroundSprite(), "Background sprite is null")) {
        background->SetColor(color);
    }
}

void UiIconButtonView::SetFillAmount(float amount) {
    if (auto* fill = PartOrWarn(FillSprite(), "Fill sprite is null")) {
        fill->SetFillAmount(amount);
    }
}

void UiIconButtonView::SetLabelText(const std::string& text) {
    if (auto* label = PartOrWarn(Label(), "Label is null")) {
        label->SetText(text);
    }
}

void UiIconButtonView::TweenBackgroundWidth(float xScale, float seconds) {
    if (auto* background = PartOrWarn(BackgroundSprite(), "Background sprite is null")) {
        // Axis 0 is x; the tween is started and not kept, so a later call doesn't stop an earlier
        // one here.
        engine::Tweens::ScaleAxis(background->GetTransform(), 0, xScale, seconds);
    }
}

// Single-purpose components

void UiWideScreenInset::Awake() {
    Widget* widget = GetComponent<Widget>();
    const engine::ui::UiRoot* root = engine::ui::FindRoot(Object());
    if (widget == nullptr || root == nullptr) {
        return;
    }
    const engine::IntVector2 screen = root->ScreenSize();
    // The height test prevents a division by zero, and the casts keep the fraction: 2400 x 1080 is
    // 2.22 and gets the inset, 1920 x 1080 is 1.78 and doesn't. This is evaluated once in Awake,
    // so a later change of screen size is not followed.
    if (screen.y > 0 && static_cast<float>(screen.x) / static_cast<float>(screen.y) > 2.1f) {
        const Widget::Anchor& anchor = widget->GetAnchor();
        // The existing top offset is passed back in, so only the other three change.
        widget->SetAnchorOffsets(130.0f, 22.0f, -130.0f, anchor.top);
    }
}

void UiSpritePixelPerfectOnStart::Awake() {
    if (auto* sprite = GetComponent<engine::ui::Sprite>()) {
        sprite->MakePixelPerfect();
    }
}

void UiTipLabel::OnEnable() {
    if (engine::ui::Label* label = m_tipText.Get(*this)) {
        // Each enabling draws again without remembering the last tip, so the same one can come up
        // twice in a row. A draw of 3 looks up "tip_text_3".
        const int tip = engine::Random::Range(0, kTipCount);
        label->SetText(engine::Localization::Shared().Get("tip_text_" + std::to_string(tip)));
    }
}

std::string UiVersionLabel::ApplicationVersion() {
    return RENOVATION_VERSION;
}

void UiVersionLabel::Awake() {
    if (engine::ui::Label* label = m_versionLabel.Get(*this)) {
        label->SetText("V " + ApplicationVersion());
    }
}

// UiLevelSlider

void UiLevelSlider::ReadFields(const engine::Json& fields) {
    m_title.Read(fields, "title");
    m_amountLabel.Read(fields, "amountLabel");
    m_scrollBar.Read(fields, "scrollBar");
    MaxLevel = JsonExtensions::GetInt(fields, "maxLevel", MaxLevel);
}

// The level is not stored; it is derived from the bar's position and cut to a whole number, so
// 0.755 with MaxLevel 100 reads as 75. Without a bar it is 0.
int UiLevelSlider::CurrentValue() const {
    const engine::ui::ScrollBar* bar = m_scrollBar.Get(*this);
    return bar != nullptr ? static_cast<int>(bar->Value() * static_cast<float>(MaxLevel)) : 0;
}

void UiLevelSlider::SetCurrentValue(int level) {
    engine::ui::ScrollBar* bar = m_scrollBar.Get(*this);
    // A MaxLevel of 0 or less would make the division meaningless, so the bar is left as it is;
    // Refresh still runs.
    if (bar != nullptr && MaxLevel > 0) {
        bar->SetValue(static_cast<float>(level) / static_cast<float>(MaxLevel));
    }
    Refresh();
}

// Updates the amount text and then tells the callback. The callback receives the bar's own value,
// not the level: at 0.5 with MaxLevel 100 the label shows "50 / 100" and the callback gets 0.5.
void UiLevelSlider::Refresh() {
    if (engine::ui::Label* amount = m_amountLabel.Get(*this)) {
        amount->SetText(std::to_string(CurrentValue()) + " / " + std::to_string(MaxLevel));
    }
    const engine::ui::ScrollBar* bar = m_scrollBar.Get(*this);
    if (OnSliderValueChange && bar != nullptr) {
        OnSliderValueChange(bar->Value());
    }
}

void UiLevelSlider::Awake() {
    engine::ui::ScrollBar* bar = m_scrollBar.Get(*this);
    if (bar != nullptr) {
        const engine::Handle<UiLevelSlider> self(this);
        m_changeListener = bar->OnChange.Connect([self] {
            if (UiLevelSlider* slider = self.Get()) {
                slider->Refresh();
            }
        });
    }
    // Writes the text directly instead of calling Refresh, so OnSliderValueChange is not invoked
    // just because the slider wakes up.
    if (engine::ui::Label* amount = m_amountLabel.Get(*this)) {
        amount->SetText(std::to_string(CurrentValue()) + " / " + std::to_string(MaxLevel));
    }
}

// FpsCounter

void FpsCounter::Update(float dt) {
    (void)dt;
    // Unscaled time keeps the reading independent of slow motion or pause. Each frame moves the
    // average a tenth of the way to the new value: from 0.020, a 0.030 frame gives 0.021.
    const float frame = GetRuntime().GetTime().UnscaledDeltaTime();
    m_smoothed += (frame - m_smoothed) * 0.1f;
}

std::string FpsCounter::Text() const {
    // Before the first Update the average is 0, which would divide by zero. An average of 0.02
    // gives "20.0 ms (50 fps)".
    const float fps = m_smoothed > 0.0f ? 1.0f / m_smoothed : 0.0f;
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f ms (%.0f fps)", m_smoothed * 1000.0f, fps);
    return text;
}

void FpsCounter::DrawOverlay(IScreenTextOverlay& overlay, engine::IntVector2 screen) const {
    const engine::Rect area(0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y));
    // The font is 2% of the screen height. Multiplying first matters in integer arithmetic: 1080 *
    // 2 / 100 is 21, while 2 / 100 alone would be 0.
    overlay.DrawText(area, Text(), engine::Color::White(), screen.y * 2 / 100);
}

// Opening web pages

bool IUrlOpener::IsWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view prefix) {
        // An address equal to the prefix is refused too, since nothing follows the scheme.
        if (url.size() <= prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) {
        return false;
    }
    // Control characters and spaces have no place in an address handed on to a browser.
    for (const char c : url) {
        // The cast keeps bytes above 0x7f from comparing as negative where char is signed, so
        // non-ASCII characters are accepted.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// An accepted address is appended to m_opened. The result matters to UiDataPrivacyButton, which
// waits for the player's return only after true.
bool UrlOpener::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Refused to open a non-web address: " + url);
        return false;
    }
    m_opened.push_back(url);
    return true;
}

namespace {

// Held as handles, so a destroyed service reads as null and callers have to check before use.
struct PrivacyServices {
    engine::Handle<IDataPrivacyService> privacy;
    engine::Handle<IUrlOpener> opener;
};

// The current runtime's privacy services; an empty set without a runtime.
const PrivacyServices& Services() {
    // Static because a reference to it is returned and must outlive the call.
    static const PrivacyServices none;
    const auto* services = engine::CurrentService<PrivacyServices>();
    return services != nullptr ? *services : none;
}

}  // namespace

void UiDataPrivacyButton::SetServices(IDataPrivacyService* privacy, IUrlOpener* opener) {
    if (auto* services = engine::CurrentOwnedService<PrivacyServices>()) {
        services->privacy.Reset(privacy);
        services->opener.Reset(opener);
    }
}

void UiDataPrivacyButton::Awake() {
    const engine::Handle<UiDataPrivacyButton> self(this);
    m_clickListener =
        engine::ui::EventListener::Get(Object()).OnClick.Connect([self](SceneObject&) {
            if (UiDataPrivacyButton* button = self.Get()) {
                button->OnClick();
            }
        });
}

// Asks the privacy service for the address and continues in one of two callbacks, which may run
// later. The success callback therefore checks the button again and looks the opener up at that
// moment instead of capturing it now; if either is gone, no page is opened.
void UiDataPrivacyButton::OnClick() {
    Log::Info("OPEN PRIVACY DATA");
    IDataPrivacyService* privacy = Services().privacy.Get();
    if (privacy == nullptr) {
        Log::Warning("Failed to get data privacy url: no data privacy service");
        return;
    }
    const engine::Handle<UiDataPrivacyButton> self(this);
    privacy->FetchDataPrivacyUrl(
        [self](const std::string& url) {
            Log::Info("Received data privacy URL: " + url);
            UiDataPrivacyButton* button = self.Get();
            IUrlOpener* opener = Services().opener.Get();
            if (button == nullptr || opener == nullptr) {
                return;
            }
            // Only a page that really opened waits for the return to the game.
            button->m_pageOpened = opener->OpenUrl(url);
        },
        [](const std::string& reason) {
            Log::Warning("Failed to get data privacy url: " + reason);
        });
}

// Acts only on a regained focus after a page was opened. The flag is cleared first, so one opened
// page leads to at most one refresh, even if the service is missing by then.
void UiDataPrivacyButton::OnApplicationFocus(bool focused) {
    if (!focused || !m_pageOpened) {
        return;
    }
    m_pageOpened = false;
    if (IDataPrivacyService* privacy = Services().privacy.Get()) {
        privacy->RefreshOptOutStatus();
    }
}

}  // namespace game
