#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "engine/Handle.h"
#include "engine/Tween.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "ui/Buttons.h"
#include "ui/UiViews.h"
#include "ui/ViewRefs.h"

namespace game {

// The row of page dots under the tutorial's pages: the dot of the current page is enlarged.
//
// Fields of UiBaseView, plus "dots": paths of the dot widgets, one per page in page order.
class TutorialPageIndicatorView : public UiBaseWidgetView {
public:
    static constexpr float kEnlargedScale = 1.5f;
    static constexpr float kAnimationSeconds = 0.25f;

    // Enlarges the dot of page index and shrinks the previous one back. An index outside the
    // dots, or the current one, changes nothing.
    void SetPage(int index);
    int CurrentIndex() const { return m_currentIndex; }
    int DotCount() const { return static_cast<int>(m_dots.size()); }
    engine::ui::Widget* Dot(int index) const;

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;

private:
    void Animate(int from, int to);

    std::vector<ViewRef<engine::ui::Widget>> m_dots;
    int m_currentIndex = -1;
    engine::Handle<engine::Tween> m_animationSequence;
};

// The first-start tutorial: pages swiped sideways in a scroll view that centres one page at a
// time, the page dots, and a close button that hides the panel (it stays open on the screen and
// the next open shows the same instance). The game camera is off while it shows; each hide logs
// the seconds since the latest show as "CloseTutorial" {"time_spent"}. Parameters are not read.
//
// Fields of UiBaseView, plus "indicatorView", "centerOnChild" (the pages' scroll view object)
// and "closeWindowButton": paths below the panel.
class TutorialPanel : public UiBasePanelView, public IUiButtonListener {
public:
    using Clock = std::chrono::system_clock;
    // The current UTC time; the system clock unless a test gives another.
    using UtcClock = std::function<Clock::time_point()>;

    static constexpr const char* kCloseEvent = "CloseTutorial";
    static constexpr const char* kTimeSpentParameter = "time_spent";

    void SetClock(UtcClock clock) { m_clock = std::move(clock); }

    TutorialPageIndicatorView* IndicatorView() const { return m_indicatorView.Get(*this); }
    engine::ui::CenterOnChild* CenterOnChild() const { return m_centerOnChild.Get(*this); }
    UiButtonController* CloseWindowButton() const { return m_closeWindowButton.Get(*this); }

    void OnButtonClicked(UiButtonController& button) override;
    void OnButtonPressed(UiButtonController& button, bool pressed) override;

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit(const ViewParameters* params) override;
    void OnShow(const ViewParameters* params) override;
    void OnHide() override;

private:
    Clock::time_point Now() const { return m_clock ? m_clock() : Clock::now(); }

    ViewRef<TutorialPageIndicatorView> m_indicatorView;
    ViewRef<engine::ui::CenterOnChild> m_centerOnChild;
    ViewRef<UiButtonController> m_closeWindowButton;
    Clock::time_point m_openTime;
    UtcClock m_clock;
};

// Registers the tutorial's views under their type names.
void RegisterTutorialComponents();

}  // namespace game
