#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "ui/ViewRefs.h"

namespace engine::ui {
class Widget;
}

namespace game {

// Base of every UI view: a visible root that showing and hiding switch on and off.
//
// Fields: "MainRoot": path of the visible root below the view's object (default: the view's
// own object).
class UiBaseView : public engine::Component {
public:
    bool Initialized = false;

    engine::SceneObject* MainRoot() const;
    void SetMainRoot(engine::SceneObject* root) { m_mainRoot.Set(root); }
    // The widget on MainRoot, or nullptr.
    engine::ui::Widget* GetRootWidget() const;
    // Anchors the widget of the view's own object to target, when both exist.
    void AnchorTo(engine::Transform& target);

    void ReadFields(const engine::Json& fields) override;

protected:
    void SetMainRootActive(bool active) const;

private:
    ViewRef<engine::SceneObject> m_mainRoot;
};

// A reusable piece inside panels and dialogs, driven by its owner.
class UiBaseWidgetView : public UiBaseView {
public:
    void Init();
    void Show();
    void Hide(bool keepActive = false);
    bool IsActive() const;
    void SetProgress(float progress) { OnProgress(progress); }
    void Refresh() { OnRefresh(); }
    void Close();

protected:
    virtual void OnInit() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnProgress(float progress) { (void)progress; }
    virtual void OnClose() {}
    virtual void OnRefresh() {}
};

// A long-lived part of a screen, opened by resource name and reused on later opens.
class UiBasePanelView : public UiBaseView {
public:
    engine::Signal<UiBasePanelView&> OnCloseAction;
    bool IsShowing = false;

    void Init(const ViewParameters* params);
    void Show(const ViewParameters* params);
    void Hide();
    void UpdateView(float dt);
    // OnClose, then OnCloseAction, then destroys the panel's object. Only the first call acts.
    void Close();
    // Applies the current colour scheme to every setter below the panel, inactive ones too.
    void ApplyColorScheme();

protected:
    virtual void OnInit(const ViewParameters* params) { (void)params; }
    virtual void OnShow(const ViewParameters* params) { (void)params; }
    virtual void OnHide() {}
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnClose() {}

private:
    friend class UiBaseScreenView;
    bool m_closed = false;
};

// A short-lived window: every open makes a new instance, destroyed when it closes.
class UiBaseDialogView : public UiBaseView {
public:
    engine::Signal<UiBaseDialogView&> OnCloseAction;

    // Adds "depth" to the drawing depth of the dialog.
    void ApplyShowParams(const ViewParameters* params);
    void Show(const ViewParameters* params);
    void UpdateView(float dt) { OnUpdate(dt); }
    // OnCloseAction, then OnClose, then destroys the dialog's object. Only the first call acts.
    void Close();
    void InvokeCloseAction() { OnCloseAction.Raise(*this); }
    // Slides the root widget up from y -600 while it fades in.
    void PlayShowAnimation();
    // Slides down and fades out, then calls completion and closes. Ignored while running.
    void PlayHideAnimation(std::function<void()> completion = {});
    bool HideAnimationPlaying() const { return m_hideAnimationPlaying; }

protected:
    virtual void OnShow(const ViewParameters* params) { (void)params; }
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnClose() {}

private:
    friend class UiBaseScreenView;
    bool m_hideAnimationPlaying = false;
    bool m_closed = false;
};

// The full-screen container: a panels root shown and hidden with the screen, and a dialogs
// root that stays visible.
//
// Fields: "panelsRoot", "dialogsRoot": paths below the screen's object (default: the screen's
// own object).
class UiBaseScreenView : public UiBaseView {
public:
    bool IsShowing = false;

    void Init() { OnInit(); }
    virtual void Show();
    virtual void Hide();
    virtual void Close();
    void UpdateView(float dt);

    // The open panel of that name shown again, or a new one; nullptr (logged) when the name
    // gives no panel.
    UiBasePanelView* OpenPanel(std::string_view name, const ViewParameters* params = nullptr);
    // Always a new dialog; nullptr (logged) when the name gives no dialog.
    UiBaseDialogView* OpenDialog(std::string_view name, const ViewParameters* params = nullptr);

    void OnPanelClosed(UiBasePanelView& panel);
    void OnDialogClosed(UiBaseDialogView& dialog);

    UiBasePanelView* FindPanel(std::string_view name) const;
    std::vector<UiBaseDialogView*> OpenDialogs() const;
    engine::SceneObject* PanelsRoot() const;
    engine::SceneObject* DialogsRoot() const;

    void ReadFields(const engine::Json& fields) override;

protected:
    virtual void OnInit() {}
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnClose() {}

private:
    std::map<std::string, engine::Handle<UiBasePanelView>, std::less<>> m_openedPanelViews;
    std::vector<engine::Handle<UiBaseDialogView>> m_openedDialogViews;
    ViewRef<engine::SceneObject> m_panelsRoot;
    ViewRef<engine::SceneObject> m_dialogsRoot;
};

}  // namespace game
