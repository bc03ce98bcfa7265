/*
 * Runs a paged tutorial window with a row of dots that shows the current page. When the page list
 * centres on a child, its callback passes the index to the indicator, which enlarges that dot and
 * shrinks the previous one. The panel disables the game camera while open; on hiding, it reports
 * how long it was shown and enables the camera again. ReadFields has to fill the references before
 * OnInit uses them.
 */
#include "screens/tutorial/TutorialPanel.h"

#include "core/services/Analytics.h"
#include "engine/Resources.h"
#include "ui/DisplayManager.h"

namespace game {

// --- TutorialPageIndicatorView ---

engine::ui::Widget* TutorialPageIndicatorView::Dot(int index) const {
    // The range check lets Animate pass -1 for "no previous page" and get nullptr back.
    if (index < 0 || index >= DotCount()) {
        return nullptr;
    }
    return m_dots[static_cast<std::size_t>(index)].Get(*this);
}

void TutorialPageIndicatorView::ReadFields(const engine::Json& fields) {
    UiBaseWidgetView::ReadFields(fields);
    const auto dots = fields.find("dots");
    if (dots == fields.end() || !dots->is_array()) {
        return;
    }
    m_dots.clear();
    for (const engine::Json& path : *dots) {
        // The entry is added even when the path isn't a string, so later dots keep the index of
        // their page.
        ViewRef<engine::ui::Widget>& dot = m_dots.emplace_back();
        if (path.is_string()) {
            dot.SetPath(path.get<std::string>());
        }
    }
}

void TutorialPageIndicatorView::OnInit() {
    // With -1 as the current page, SetPage(0) isn't taken for a repeat, and the first animation
    // enlarges dot 0 with none to shrink.
    m_currentIndex = -1;
    SetPage(0);
}

void TutorialPageIndicatorView::SetPage(int index) {
    if (index < 0 || index >= DotCount() || index == m_currentIndex) {
        return;
    }
    Animate(m_currentIndex, index);
    m_currentIndex = index;
}

void TutorialPageIndicatorView::Animate(int from, int to) {
    // A running animation ends at once, so its dots stand at their final scales.
    if (engine::Tween* running = m_animationSequence.Get()) {
        running->Kill(true);
    }
    engine::Sequence& sequence = engine::Tweens::NewSequence(GetRuntime());
    if (engine::ui::Widget* dot = Dot(to)) {
        sequence.Append(engine::Tweens::Scale(dot->GetTransform(), engine::Vector3(kEnlargedScale),
                                              kAnimationSeconds));
    }
    // Joined to the enlargement, so going from page 0 to 1 grows dot 1 and shrinks dot 0 at the
    // same time.
    if (engine::ui::Widget* dot = Dot(from)) {
        sequence.Join(
            engine::Tweens::Scale(dot->GetTransform(), engine::Vector3::One(), kAnimationSeconds));
    }
    sequence.SetLink(Object());
    m_animationSequence.Reset(&sequence);
}

// --- TutorialPanel ---

void TutorialPanel::ReadFields(const engine::Json& fields) {
    UiBasePanelView::ReadFields(fields);
    m_indicatorView.Read(fields, "indicatorView");
    m_centerOnChild.Read(fields, "centerOnChild");
    m_closeWindowButton.Read(fields, "closeWindowButton");
}

void TutorialPanel::OnInit(const ViewParameters* params) {
    (void)params;
    if (DisplayManager* display = DisplayManager::Instance()) {
        display->DisableGameCamera();
    }
    if (TutorialPageIndicatorView* indicator = IndicatorView()) {
        indicator->Init();
    }
    if (UiButtonController* close = CloseWindowButton()) {
        close->Init(this);
    }
    if (engine::ui::CenterOnChild* centre = CenterOnChild()) {
        // The callback holds a handle and not the raw pointer, so a centring event after the panel
        // is destroyed finds null and does nothing.
        const engine::Handle<TutorialPanel> self(this);
        centre->OnCenter.Add([self](int index) {
            const TutorialPanel* panel = self.Get();
            if (TutorialPageIndicatorView* indicator =
                    panel != nullptr ? panel->IndicatorView() : nullptr) {
                indicator->SetPage(index);
            }
        });
    }
}

void TutorialPanel::OnShow(const ViewParameters* params) {
    (void)params;
    m_openTime = Now();
    // Repeated from OnInit because OnHide enables the camera, and a panel shown again needs it off
    // once more.
    if (DisplayManager* display = DisplayManager::Instance()) {
        display->DisableGameCamera();
    }
}

void TutorialPanel::OnButtonClicked(UiButtonController& button) {
    if (&button == CloseWindowButton()) {
        Hide();
    }
}

void TutorialPanel::OnButtonPressed(UiButtonController& button, bool pressed) {
    (void)button;
    (void)pressed;
}

void TutorialPanel::OnHide() {
    const double timeSpent = std::chrono::duration<double>(Now() - m_openTime).count();
    AnalyticsManager::Instance().LogEvent(kCloseEvent, {{kTimeSpentParameter, timeSpent}});
    if (DisplayManager* display = DisplayManager::Instance()) {
        display->EnableGameCamera();
    }
}

void RegisterTutorialComponents() {
    engine::ComponentRegistry::Register<TutorialPanel>("TutorialPanel");
    engine::ComponentRegistry::Register<TutorialPageIndicatorView>("TutorialPageIndicatorView");
}

}  // namespace game
