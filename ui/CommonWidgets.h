#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/Tween.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "ui/UiViews.h"
#include "ui/ViewRefs.h"

namespace game {

enum class TooltipType { ItemHolderTooltip = 0 };

// A tooltip that fades in when shown and fades out, then switches off, when hidden.
class UIbaseTooltip : public UiBaseWidgetView {
public:
    static constexpr const char* kResourceName = "ItemHolderTooltip";
    static constexpr float kFadeSeconds = 0.2f;

    TooltipType Type = TooltipType::ItemHolderTooltip;

    virtual void SetTooltipType(TooltipType type, const std::any& data);
    // Puts the root widget at a world position, raised by its height / 1.5.
    void SetPosition(const engine::Vector3& worldPosition);

    // The "ItemHolderTooltip" resource under parent, shown at the parameters'
    // "parentLocalCorners" (a 3D vector); nullptr for other types or when it can't be made.
    static UIbaseTooltip* Create(TooltipType type, const std::any& data,
                                 const ViewParameters* params, engine::Transform* parent);

protected:
    void OnInit() override;
    void OnShow() override;
    void OnHide() override;

private:
    void Fade(float alpha, std::function<void()> done);

    engine::Handle<engine::ui::Widget> m_rootWidget;
    engine::Handle<engine::Tween> m_fade;
};

// Told about a press that may become a long tap.
class ICanUiLongTap {
public:
    virtual ~ICanUiLongTap() = default;
    virtual void OnTapStarted(float duration) = 0;
    virtual void OnTapCancelled() = 0;
    virtual void OnLongTap(engine::SceneObject& pressed) = 0;
};

// Reports a press held for LongTapDuration seconds to the ICanUiLongTap on its object. Time is
// the unscaled frame time, so a paused game still detects long taps.
class UILongTap : public engine::Component {
public:
    float LongTapDuration = 0.5f;

    // Fields: "longTapDuration".
    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    void OnPress(engine::SceneObject& object, bool pressed);

    double m_deadline = -1.0;
    bool m_pressing = false;
    engine::Handle<engine::SceneObject> m_pressed;
    engine::Handle<ICanUiLongTap> m_receiver;
    engine::Connection m_pressListener;
};

// Base of the layouts that place the widgets of their direct children inside their own widget.
class UiChildWidgetsLayout : public engine::Component {
public:
    virtual void Rebuild() = 0;

protected:
    void Awake() override;
    void OnEnable() override { Rebuild(); }
    // The widgets of the direct children that have one, in child order.
    std::vector<engine::ui::Widget*> ChildWidgets() const;
    engine::Vector2 ContainerSize() const;

private:
    engine::Handle<engine::ui::Widget> m_ownWidget;
    engine::Connection m_sizeListener;
};

// Rows, columns or grids of equal cells, centred in its own widget.
class UiWidgetsArrangement : public UiChildWidgetsLayout {
public:
    enum class WidgetsArrangementType { Horizontal = 0, Vertical = 1 };

    WidgetsArrangementType ArrangementType = WidgetsArrangementType::Horizontal;
    // 0 or less: one row or column.
    int MaxInRow = 0;

    void Rebuild() override;
    engine::Vector2 CellSize() const { return m_cellSize; }
    int LineCount() const { return m_lineCount; }

    // Fields: "arrangementType" ("Horizontal", "Vertical"), "maxInRow".
    void ReadFields(const engine::Json& fields) override;

private:
    engine::Vector2 m_cellSize;
    int m_lineCount = 0;
};

// Widgets spread evenly on a circle around the centre of its own widget.
class UiCircleArrangement : public UiChildWidgetsLayout {
public:
    int OffsetFromSideInPixels = 0;

    void Rebuild() override;

    // Fields: "offsetFromSideInPixels".
    void ReadFields(const engine::Json& fields) override;
};

// A button made of an icon, a background, a fill and a label, any of which may be missing.
//
// Fields: "iconSprite", "backgroundSprite", "fillSprite", "label" (paths below the object),
// "buttonId".
class UiIconButtonView : public engine::Component {
public:
    std::string ButtonId;

    void SetIconByKey(std::string_view key);
    void SetIconColor(const engine::Color& color);
    void SetBackgroundColor(const engine::Color& color);
    void SetFillAmount(float amount);
    void SetLabelText(const std::string& text);
    // Tweens the background's x scale.
    void TweenBackgroundWidth(float xScale, float seconds);

    engine::ui::Sprite* IconSprite() const { return m_iconSprite.Get(*this); }
    engine::ui::Sprite* BackgroundSprite() const { return m_backgroundSprite.Get(*this); }
    engine::ui::Sprite* FillSprite() const { return m_fillSprite.Get(*this); }
    engine::ui::Label* Label() const { return m_label.Get(*this); }
    void SetParts(engine::ui::Sprite* icon, engine::ui::Sprite* background,
                  engine::ui::Sprite* fill, engine::ui::Label* label);

    void ReadFields(const engine::Json& fields) override;

private:
    ViewRef<engine::ui::Sprite> m_iconSprite;
    ViewRef<engine::ui::Sprite> m_backgroundSprite;
    ViewRef<engine::ui::Sprite> m_fillSprite;
    ViewRef<engine::ui::Label> m_label;
};

// Keeps the widget clear of the notch and the rounded corners of very wide screens.
class UiWideScreenInset : public engine::Component {
protected:
    void Awake() override;
};

// Snaps the sprite of its object to the sprite's native size.
class UiSpritePixelPerfectOnStart : public engine::Component {
protected:
    void Awake() override;
};

// Shows one of the eleven loading tips, drawn at random whenever enabled.
//
// Fields: "tipText" (path of the label).
class UiTipLabel : public engine::Component {
public:
    static constexpr int kTipCount = 11;

    void ReadFields(const engine::Json& fields) override { m_tipText.Read(fields, "tipText"); }

protected:
    void OnEnable() override;

private:
    ViewRef<engine::ui::Label> m_tipText;
};

// Shows "V " and the application's version.
//
// Fields: "versionLabel" (path of the label).
class UiVersionLabel : public engine::Component {
public:
    // The application's version text: the build's project version.
    static std::string ApplicationVersion();

    void ReadFields(const engine::Json& fields) override {
        m_versionLabel.Read(fields, "versionLabel");
    }

protected:
    void Awake() override;

private:
    ViewRef<engine::ui::Label> m_versionLabel;
};

// An integer level 0..MaxLevel chosen on a scroll bar.
//
// Fields: "title", "amountLabel", "scrollBar" (paths), "maxLevel".
class UiLevelSlider : public engine::Component {
public:
    int MaxLevel = 100;
    std::function<void(float)> OnSliderValueChange;

    int CurrentValue() const;
    void SetCurrentValue(int level);
    void Refresh();

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    ViewRef<engine::ui::Label> m_title;
    ViewRef<engine::ui::Label> m_amountLabel;
    ViewRef<engine::ui::ScrollBar> m_scrollBar;
    engine::Connection m_changeListener;
};

// Where an immediate-mode text goes: the backend's overlay pass.
class IScreenTextOverlay {
public:
    virtual ~IScreenTextOverlay() = default;
    // A text at the top-left corner of a full-screen rectangle, in colour and font size.
    virtual void DrawText(const engine::Rect& area, const std::string& text,
                          const engine::Color& color, int fontSize) = 0;
};

// Smoothed frame time and rate, drawn on the overlay pass.
class FpsCounter : public engine::Component {
public:
    float SmoothedFrameTime() const { return m_smoothed; }
    // "{0:0.0} ms ({1:0.} fps)" of the smoothed frame time.
    std::string Text() const;
    // Draws the text over a screen of the given pixel size.
    void DrawOverlay(IScreenTextOverlay& overlay, engine::IntVector2 screen) const;

protected:
    void Update(float dt) override;

private:
    float m_smoothed = 0.0f;
};

// The platform's way to a web page: validates and hands on the address; nothing else.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // Opens an http or https address in the system browser, without a shell; false when the
    // address is refused.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Whether the address is an http or https address that can be handed on as it is.
    static bool IsWebAddress(std::string_view url);
};

// The opener the game uses until a platform backend takes the addresses: it checks them and keeps
// the last one handed on.
class UrlOpener : public engine::Trackable, public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

// The analytics service's data-privacy side.
class IDataPrivacyService {
public:
    virtual ~IDataPrivacyService() = default;
    virtual void FetchDataPrivacyUrl(std::function<void(const std::string& url)> onSuccess,
                                     std::function<void(const std::string& reason)> onFailure) = 0;
    virtual void RefreshOptOutStatus() = 0;
};

// Opens the user's data-privacy page; refreshes the opt-out status when the game comes back.
class UiDataPrivacyButton : public engine::Component {
public:
    // The services the buttons of the current runtime use; kept weakly (they must be trackable
    // objects).
    static void SetServices(IDataPrivacyService* privacy, IUrlOpener* opener);

    bool PageOpened() const { return m_pageOpened; }
    void OnClick();
    // The application regained (true) or lost the focus.
    void OnApplicationFocus(bool focused);

protected:
    void Awake() override;

private:
    bool m_pageOpened = false;
    engine::Connection m_clickListener;
};

}  // namespace game
