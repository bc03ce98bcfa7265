/*
 * Runs the life cycle of widgets, panels, dialogs and screens: show, update, hide, close. A screen
 * instantiates panels and dialogs from named resources, keeps handles to them, and forwards its
 * update to them. When one closes, it raises its close action, through which the screen drops the
 * handle, and then destroys its object. Hooks may close views at unexpected moments, so handles
 * are registered before the hooks run and tested again afterwards.
 */
#include "ui/UiViews.h"

#include <algorithm>

#include "core/data/AssetManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/Widget.h"
#include "ui/ColorSchemes.h"

namespace game {

namespace {
using engine::SceneObject;

// A view resource instantiated under parent; nullptr (logged) when the name is unknown or the
// resource carries no view of the kind.
template <class View>
View* InstantiateView(SceneObject* parent, std::string_view name) {
    SceneObject* object =
        AssetManager::AddUiChild(parent != nullptr ? &parent->GetTransform() : nullptr, name);
    if (object == nullptr) {
        return nullptr;
    }
    View* view = object->GetComponent<View>();
    // The instance is already in the scene, so it is destroyed here and not left under the parent
    // without an owner.
    if (view == nullptr) {
        engine::Log::Error(std::string(name) + " has no view of the requested kind");
        object->GetRuntime().Destroy(object);
    }
    return view;
}

// Adds delta to the depth of every panel below object, or, when object has no panel, to the
// widgets that draw in the enclosing panel (not those under a nested panel).
void AddDepth(SceneObject& object, int delta, bool panels) {
    if (panels) {
        // Shifting all by the same delta keeps their order: depths 0 and 3 with delta 10 become 10
        // and 13.
        for (auto* panel : object.GetComponentsInChildren<engine::ui::Panel>(true)) {
            panel->SetDepth(panel->Depth() + delta);
        }
        return;
    }
    for (auto* widget : object.GetComponents<engine::ui::Widget>()) {
        widget->SetDepth(widget->Depth() + delta);
    }
    engine::Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        SceneObject& child = transform.GetChild(i)->Object();
        if (child.GetComponent<engine::ui::Panel>() == nullptr) {
            AddDepth(child, delta, false);
        }
    }
}
}  // namespace

// --- UiBaseView ---

SceneObject* UiBaseView::MainRoot() const {
    SceneObject* root = m_mainRoot.Get(*this);
    return root != nullptr ? root : &Object();
}

engine::ui::Widget* UiBaseView::GetRootWidget() const {
    return MainRoot()->GetComponent<engine::ui::Widget>();
}

void UiBaseView::AnchorTo(engine::Transform& target) {
    // Looks for the widget on the view's own object, not on the main root; without one nothing is
    // anchored.
    if (auto* widget = GetComponent<engine::ui::Widget>()) {
        widget->AnchorTo(target.Object());
        widget->UpdateAnchors();
    }
}

void UiBaseView::ReadFields(const engine::Json& fields) {
    m_mainRoot.Read(fields, "MainRoot");
}

void UiBaseView::SetMainRootActive(bool active) const {
    MainRoot()->SetActive(active);
}

// --- UiBaseWidgetView ---

void UiBaseWidgetView::Init() {
    // Initialized is set last, so code that tests it still sees false while OnInit runs.
    OnInit();
    Initialized = true;
}

// The root is made active before the hook, so OnShow works on an active root. Panels do it the
// other way round.
void UiBaseWidgetView::Show() {
    SetMainRootActive(true);
    OnShow();
}

// keepActive leaves the root visible, for instance while OnHide plays something, and the hook runs
// either way.
void UiBaseWidgetView::Hide(bool keepActive) {
    if (!keepActive) {
        SetMainRootActive(false);
    }
    OnHide();
}

bool UiBaseWidgetView::IsActive() const {
    return MainRoot()->ActiveSelf();
}

void UiBaseWidgetView::Close() {
    OnClose();
    GetRuntime().Destroy(&Object());
}

// --- UiBasePanelView ---

void UiBasePanelView::Init(const ViewParameters* params) {
    // The colours are applied before the hook, so what OnInit sets comes on top of the scheme.
    ApplyColorScheme();
    OnInit(params);
    Initialized = true;
}

// The hook fills the panel while its root is still in its former state, so a hidden panel appears
// with its content ready.
void UiBasePanelView::Show(const ViewParameters* params) {
    OnShow(params);
    SetMainRootActive(true);
    IsShowing = true;
}

void UiBasePanelView::Hide() {
    OnHide();
    SetMainRootActive(false);
    IsShowing = false;
}

void UiBasePanelView::UpdateView(float dt) {
    if (IsShowing) {
        OnUpdate(dt);
    }
}

// The flag is set before the hook and the action, either of which may call Close again. OnClose
// runs while the screen still lists the panel; the action then removes it.
void UiBasePanelView::Close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    OnClose();
    OnCloseAction.Raise(*this);
    GetRuntime().Destroy(&Object());
}

void UiBasePanelView::ApplyColorScheme() {
    for (auto* setter : Object().GetComponentsInChildren<UiColorSchemeSetter>(true)) {
        setter->Apply();
    }
}

// --- UiBaseDialogView ---

void UiBaseDialogView::ApplyShowParams(const ViewParameters* params) {
    const std::optional<int> depth = ParamInt(params, "depth");
    if (!depth) {
        return;
    }
    AddDepth(Object(), *depth, GetComponent<engine::ui::Panel>() != nullptr);
}

void UiBaseDialogView::Show(const ViewParameters* params) {
    // Depths are shifted first, so OnShow already sees the final ones.
    ApplyShowParams(params);
    OnShow(params);
}

void UiBaseDialogView::Close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Unlike a panel, a dialog tells its listeners first, so the screen has already dropped it
    // when OnClose runs.
    OnCloseAction.Raise(*this);
    OnClose();
    GetRuntime().Destroy(&Object());
}

// Slides the main root up from 600 below the centre with a slight overshoot. The fade runs
// alongside and ends sooner, after 0.25 of the 0.45 seconds.
void UiBaseDialogView::PlayShowAnimation() {
    engine::Transform& transform = MainRoot()->GetTransform();
    transform.SetLocalPosition(engine::Vector3(0.0f, -600.0f, 0.0f));
    engine::Sequence& sequence = engine::Tweens::NewSequence(GetRuntime());
    sequence.SetLink(*this);
    sequence.Append(
        engine::Tweens::LocalMoveY(transform, 0.0f, 0.45f).SetEase(engine::Ease::OutBack));
    if (engine::ui::Widget* widget = GetRootWidget()) {
        widget->SetAlpha(0.0f);
        sequence.Join(engine::ui::UiTweens::Alpha(*widget, 1.0f, 0.25f));
    }
}

void UiBaseDialogView::PlayHideAnimation(std::function<void()> completion) {
    // A repeated request is dropped together with its completion, which is then not called.
    if (m_hideAnimationPlaying || m_closed) {
        return;
    }
    m_hideAnimationPlaying = true;
    engine::Sequence& sequence = engine::Tweens::NewSequence(GetRuntime());
    sequence.SetLink(*this);
    sequence.Append(engine::Tweens::LocalMoveY(MainRoot()->GetTransform(), -1000.0f, 0.5f));
    if (engine::ui::Widget* widget = GetRootWidget()) {
        sequence.Join(engine::ui::UiTweens::Alpha(*widget, 0.0f, 0.3f));
    }
    // The callback holds a bare this, which is why the sequence is linked to the view above. The
    // completion runs before Close, while the dialog is still open.
    sequence.OnComplete([this, completion = std::move(completion)] {
        if (completion) {
            completion();
        }
        m_hideAnimationPlaying = false;
        Close();
    });
}

// --- UiBaseScreenView ---

void UiBaseScreenView::ReadFields(const engine::Json& fields) {
    UiBaseView::ReadFields(fields);
    m_panelsRoot.Read(fields, "panelsRoot");
    m_dialogsRoot.Read(fields, "dialogsRoot");
}

SceneObject* UiBaseScreenView::PanelsRoot() const {
    SceneObject* root = m_panelsRoot.Get(*this);
    return root != nullptr ? root : &Object();
}

SceneObject* UiBaseScreenView::DialogsRoot() const {
    SceneObject* root = m_dialogsRoot.Get(*this);
    return root != nullptr ? root : &Object();
}

void UiBaseScreenView::Show() {
    IsShowing = true;
    // Only the panels' root is switched, so dialogs under a separate root are unaffected. Without
    // a configured root this is the screen's own object, and everything below it follows.
    PanelsRoot()->SetActive(true);
    OnShow();
}

void UiBaseScreenView::Hide() {
    IsShowing = false;
    PanelsRoot()->SetActive(false);
    OnHide();
}

void UiBaseScreenView::Close() {
    OnClose();
    GetRuntime().Destroy(&Object());
}

void UiBaseScreenView::UpdateView(float dt) {
    // Runs before the snapshot, so panels opened by this hook are updated in the same call.
    OnUpdate(dt);
    // Views may close themselves, or the screen, from their own update: walk snapshots of
    // handles and skip whatever is gone by the time its turn comes.
    std::vector<engine::Handle<UiBasePanelView>> panels;
    for (const auto& [name, panel] : m_openedPanelViews) {
        panels.push_back(panel);
    }
    for (const auto& panel : panels) {
        if (!IsAlive()) {
            return;
        }
        // A hidden panel stays registered but is not updated.
        if (panel && panel->IsShowing) {
            panel->OnUpdate(dt);
        }
    }
    // Copied only after the panels have run, so a dialog opened by a panel's update gets its first
    // update in this same call.
    const std::vector<engine::Handle<UiBaseDialogView>> dialogs = m_openedDialogViews;
    for (const auto& dialog : dialogs) {
        if (!IsAlive()) {
            return;
        }
        if (dialog) {
            dialog->OnUpdate(dt);
        }
    }
}

// Keeps one panel per name. An open or hidden one is shown again with the new parameters and is
// not initialised a second time.
UiBasePanelView* UiBaseScreenView::OpenPanel(std::string_view name, const ViewParameters* params) {
    if (const auto found = m_openedPanelViews.find(name); found != m_openedPanelViews.end()) {
        if (UiBasePanelView* panel = found->second.Get()) {
            panel->Show(params);
            return panel;
        }
        // Destroyed without closing (e.g. with its parent): open a fresh one.
        m_openedPanelViews.erase(found);
    }
    UiBasePanelView* panel = InstantiateView<UiBasePanelView>(PanelsRoot(), name);
    if (panel == nullptr) {
        return nullptr;
    }
    engine::Handle<UiBasePanelView> handle(panel);
    // Registered, and its close action hooked up, before Init: a panel that closes itself there is
    // then found and removed by OnPanelClosed.
    m_openedPanelViews[std::string(name)] = handle;
    engine::Handle<UiBaseScreenView> self(this);
    panel->OnCloseAction.Add([self](UiBasePanelView& closed) {
        if (self) {
            self->OnPanelClosed(closed);
        }
    });
    panel->Init(params);
    // Init may have closed the panel, so the handle is tested before Show and again for the
    // result, which can be nullptr.
    if (handle) {
        handle->Show(params);
    }
    return handle.Get();
}

void UiBaseScreenView::OnPanelClosed(UiBasePanelView& panel) {
    // The action passes the panel and not its name, so the entry is searched for by identity.
    // Erasing invalidates the iterator, hence the immediate return.
    for (auto it = m_openedPanelViews.begin(); it != m_openedPanelViews.end(); ++it) {
        if (it->second.SameAs(&panel)) {
            m_openedPanelViews.erase(it);
            return;
        }
    }
    engine::Log::Warning("Panel closed and missing in current ScreenView");
}

UiBaseDialogView* UiBaseScreenView::OpenDialog(std::string_view name,
                                               const ViewParameters* params) {
    // Each call makes a new instance, so several dialogs of one name can be open together.
    UiBaseDialogView* dialog = InstantiateView<UiBaseDialogView>(DialogsRoot(), name);
    if (dialog == nullptr) {
        return nullptr;
    }
    engine::Handle<UiBaseDialogView> handle(dialog);
    engine::Handle<UiBaseScreenView> self(this);
    dialog->OnCloseAction.Add([self](UiBaseDialogView& closed) {
        if (self) {
            self->OnDialogClosed(closed);
        }
    });
    // Listed before Show, so that a dialog closing itself from OnShow can be removed again.
    m_openedDialogViews.push_back(handle);
    dialog->Show(params);
    return handle.Get();
}

void UiBaseScreenView::OnDialogClosed(UiBaseDialogView& dialog) {
    const auto found = std::find_if(m_openedDialogViews.begin(), m_openedDialogViews.end(),
                                    [&](const auto& handle) { return handle.SameAs(&dialog); });
    if (found == m_openedDialogViews.end()) {
        engine::Log::Warning("Dialog window closed and missing in current ScreenView");
        return;
    }
    m_openedDialogViews.erase(found);
}

// Also finds a hidden panel; one that was destroyed without closing gives nullptr.
UiBasePanelView* UiBaseScreenView::FindPanel(std::string_view name) const {
    const auto found = m_openedPanelViews.find(name);
    return found != m_openedPanelViews.end() ? found->second.Get() : nullptr;
}

// Returns the dialogs in the order they were opened. Those destroyed without closing are left out,
// though their handles stay in the list.
std::vector<UiBaseDialogView*> UiBaseScreenView::OpenDialogs() const {
    std::vector<UiBaseDialogView*> dialogs;
    for (const auto& handle : m_openedDialogViews) {
        if (UiBaseDialogView* dialog = handle.Get()) {
            dialogs.push_back(dialog);
        }
    }
    return dialogs;
}

}  // namespace game
