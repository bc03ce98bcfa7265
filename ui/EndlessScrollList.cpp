/*
 * Shows a vertically scrolling grid through a fixed pool of holders used as a ring, so the number
 * of row objects depends on the view height and not on the item count. Init measures the panel and
 * must succeed before SetAdapter, which builds the pool and calls Refresh; Refresh sizes the
 * content, returns to the top and binds the lines there. After that, clip moves reach
 * UpdateVisibleLines, which rebinds one line for a single-line step and all pooled lines for a
 * larger jump. m_pointer is the ring slot of the first pooled line and m_currentStartLineIndex the
 * line it shows, so the two must change together.
 */
#include "ui/EndlessScrollList.h"

#include <algorithm>
#include <cmath>

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace game {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr int kUiLayer = 5;
constexpr int kBoundHeight = 2;

// Divides as double because int division would drop a partly filled last line: 10 items at 3 per
// line give 4 lines, not 3.
int CeilDiv(int value, int divisor) {
    return static_cast<int>(std::ceil(static_cast<double>(value) / divisor));
}

SceneObject* MakeBound(const char* name, Transform& parent, int width) {
    SceneObject* bound = AssetManager::CreateChildObject(name, &parent);
    if (bound == nullptr) {
        return nullptr;
    }
    bound->AddComponent<engine::ui::Widget>()->SetSize(width, kBoundHeight);
    bound->SetLayerRecursively(kUiLayer);
    return bound;
}

// Changes y and keeps x and z. Null is accepted because MakeBound can fail and a bound can be
// destroyed.
void SetLocalY(SceneObject* object, float y) {
    if (object == nullptr) {
        return;
    }
    Transform& transform = object->GetTransform();
    Vector3 position = transform.LocalPosition();
    position.y = y;
    transform.SetLocalPosition(position);
}

}  // namespace

void EndlessScrollListWrapper::SetLayout(int maxPerLine, float cellWidth, float cellHeight) {
    m_maxPerLine = maxPerLine;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
}

void EndlessScrollListWrapper::ReadFields(const engine::Json& fields) {
    m_maxPerLine = JsonExtensions::GetInt(fields, "maxPerLine", m_maxPerLine);
    m_cellWidth = JsonExtensions::GetFloat(fields, "cellWidth", m_cellWidth);
    m_cellHeight = JsonExtensions::GetFloat(fields, "cellHeight", m_cellHeight);
}

// Null for an index past the pool or a holder that no longer exists; the layout code skips such
// slots.
Transform* EndlessScrollListWrapper::Holder(std::size_t index) const {
    if (index >= m_viewHolders.size()) {
        return nullptr;
    }
    SceneObject* holder = m_viewHolders[index].Get();
    return holder != nullptr ? &holder->GetTransform() : nullptr;
}

int EndlessScrollListWrapper::ItemCount() const {
    EndlessScrollAdapter* adapter = m_adapter.Get();
    return adapter != nullptr ? adapter->GetItemCount() : 0;
}

// Both checks come before any state changes, so a failed call leaves an earlier setup as it was.
// The negated comparison also rejects a NaN height. A repeated call replaces the listener and the
// bounds.
bool EndlessScrollListWrapper::Init() {
    // A zero cell height or line width would divide by zero in every layout step.
    if (m_maxPerLine < 1 || !(m_cellHeight > 0.0f)) {
        engine::Log::Error(kErrorLayout);
        return false;
    }
    engine::ui::ScrollView* scrollView = GetComponentInParent<engine::ui::ScrollView>(true);
    engine::ui::Panel* panel = scrollView != nullptr ? scrollView->GetPanel() : nullptr;
    if (panel == nullptr) {
        engine::Log::Error(kErrorNoScrollView);
        return false;
    }
    StopFollowingClip();
    m_scrollView.Reset(scrollView);
    m_panel.Reset(panel);
    m_viewLength = panel->ViewHeight();
    m_viewWidth = panel->ViewWidth();
    m_pointer = 0;
    // Two spare lines cover the partly scrolled edges: a view of 430 with cells of 100 gives 4 + 2
    // = 6 lines.
    m_targetLineCount = static_cast<int>(std::nearbyint(m_viewLength / m_cellHeight)) + 2;

    Transform& parent = panel->GetTransform();
    const int width = static_cast<int>(m_viewWidth);
    for (auto* bound : {m_topBound.Get(), m_bottomBound.Get()}) {
        if (bound != nullptr) {
            GetRuntime().Destroy(bound);
        }
    }
    m_topBound.Reset(MakeBound("TopBound", parent, width));
    m_bottomBound.Reset(MakeBound("BottomBound", parent, width));
    // Needs m_viewLength from above. Height 0 is raised to the view length, so an empty list has
    // nothing to scroll.
    SetContentHeight(0.0f);
    // Held weakly: a list that never woke gets no destroy hook to take this listener back.
    const engine::Handle<EndlessScrollListWrapper> self(this);
    m_clipListener = panel->OnClipMove.Connect([self] {
        if (EndlessScrollListWrapper* list = self.Get()) {
            list->OnClipMove();
        }
    });
    m_initialized = true;
    return true;
}

// Passing null destroys the old holders and leaves the list empty, since both calls below stop
// without an adapter.
void EndlessScrollListWrapper::SetAdapter(EndlessScrollAdapter* adapter) {
    if (!m_initialized) {
        engine::Log::Error(kErrorNoScrollView);
        return;
    }
    m_adapter.Reset(adapter);
    CreateViewHolders(m_targetLineCount);
    Refresh();
}

void EndlessScrollListWrapper::CreateViewHolders(int lines) {
    for (const auto& holder : m_viewHolders) {
        if (holder) {
            GetRuntime().Destroy(holder.Get());
        }
    }
    m_viewHolders.clear();
    // Zero makes the next Refresh see a changed buffer size and activate the new holders, even
    // when their number equals the old one.
    m_bufferSize = 0;
    m_currentStartLineIndex = -1;

    EndlessScrollAdapter* adapter = m_adapter.Get();
    engine::ui::ScrollView* scrollView = m_scrollView.Get();
    engine::ui::Panel* panel = m_panel.Get();
    if (adapter == nullptr || scrollView == nullptr || panel == nullptr) {
        return;
    }
    const int total = lines * m_maxPerLine;
    m_viewHolders.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        Transform* holder = adapter->CreateViewHolder(*scrollView, panel->Object());
        // Skipped rather than stored, so the pool size counts only holders that were made.
        if (holder == nullptr) {
            continue;
        }
        // Starts parked; Refresh activates just as many as there are items to show.
        adapter->DeactivateViewHolder(*holder);
        m_viewHolders.emplace_back(&holder->Object());
    }
}

void EndlessScrollListWrapper::Refresh() {
    EndlessScrollAdapter* adapter = m_adapter.Get();
    const int count = ItemCount();
    if (adapter == nullptr || count <= 0) {
        return;
    }
    // With 18 holders and 10 items, 10 are active and 8 stay parked.
    const int buffer = std::min(count, static_cast<int>(m_viewHolders.size()));
    if (buffer != m_bufferSize) {
        m_bufferSize = buffer;
        for (int i = 0; i < static_cast<int>(m_viewHolders.size()); ++i) {
            if (Transform* holder = Holder(static_cast<std::size_t>(i))) {
                if (i < buffer) {
                    adapter->ActivateViewHolder(*holder);
                } else {
                    adapter->DeactivateViewHolder(*holder);
                }
            }
        }
    }
    m_maxLineIndex = std::max(0, CeilDiv(count - m_bufferSize, m_maxPerLine));
    SetContentHeight(m_cellHeight * static_cast<float>(CeilDiv(count, m_maxPerLine)));
    UpdateVisibleLines(true);
}

void EndlessScrollListWrapper::SetContentHeight(float height) {
    engine::ui::Panel* panel = m_panel.Get();
    if (panel == nullptr) {
        return;
    }
    // Content is never shorter than the view, so extra is the scrollable distance and cannot be
    // negative.
    const float h = std::max(m_viewLength, height);
    const float extra = h - m_viewLength;
    const float cx = panel->BaseClipRegion().x;
    const float cy = panel->BaseClipRegion().y;

    SetLocalY(m_topBound.Get(), cy + h / 2.0f);
    SetLocalY(m_bottomBound.Get(), cy - h / 2.0f);

    // Half a cell below the clip offset at the top, so GetStartLine switches lines midway through
    // a cell.
    m_topBoundPosition = (extra - m_cellHeight) / 2.0f;
    // Centre of the first line: content of 1000 around cy = 0 with cells of 100 gives 500 - 50 =
    // 450.
    m_topOffset = cy + h / 2.0f - m_cellHeight / 2.0f;
    // X of the first column's centre: with cx = 0, three cells of 100 start at -100 and continue
    // at 0 and 100.
    m_leftOffset = (cx + m_cellWidth - static_cast<float>(m_maxPerLine) * m_cellWidth) / 2.0f;

    // Back to the top: the panel moves down by half the extra height and the clip up. This clip
    // move is not a scroll: the caller lays out again.
    panel->GetTransform().SetLocalPosition(Vector3(0.0f, -extra / 2.0f, 0.0f));
    m_resettingClip = true;
    panel->SetClipOffset({0.0f, extra / 2.0f});
    m_resettingClip = false;
    if (engine::ui::ScrollView* scrollView = m_scrollView.Get()) {
        scrollView->StopSpring();
    }
}

int EndlessScrollListWrapper::GetStartLine() const {
    const engine::ui::Panel* panel = m_panel.Get();
    const float clipY = panel != nullptr ? panel->ClipOffset().y : 0.0f;
    // At the top this is floor(-0.5) = -1, clamped to 0. With cells of 100, scrolling down 150
    // gives floor(1.0) = 1, so a line is recycled only once it is well out of view.
    const int line = static_cast<int>(std::floor((m_topBoundPosition - clipY) / m_cellHeight));
    return std::clamp(line, 0, m_maxLineIndex);
}

void EndlessScrollListWrapper::UpdateVisibleLines(bool force) {
    const int count = ItemCount();
    if (count <= 0 || m_bufferSize <= 0) {
        return;
    }
    const int start = GetStartLine();
    // Most clip moves stay within one line and end here without touching a holder.
    if (start == m_currentStartLineIndex && !force) {
        return;
    }
    const int old = m_currentStartLineIndex;
    m_currentStartLineIndex = start;
    const int lines = CeilDiv(m_bufferSize, m_maxPerLine);

    const int step = start - old;
    // A forced pass rebinds every pooled line anyway, so the ring can restart at slot 0.
    if (force) {
        m_pointer = 0;
    } else if (step == 1) {
        m_pointer += m_maxPerLine;
        if (m_pointer >= m_bufferSize) {
            m_pointer -= m_bufferSize;
        }
        LayOutLine(start, lines - 1, count);
        return;
    } else if (step == -1) {
        m_pointer -= m_maxPerLine;
        if (m_pointer < 0) {
            m_pointer += m_bufferSize;
        }
        // The reverse step: m_pointer goes from 0 to -3 and wraps to 15, so the former bottom line
        // is reused at the top.
        LayOutLine(start, 0, count);
        return;
    } else {
        // The remainder keeps the sign of the dividend, so a jump up can come out negative:
        // pointer 3 and step -3 at 3 per line give -6, which wraps to 12.
        m_pointer = (m_pointer + step * m_maxPerLine) % m_bufferSize;
        if (m_pointer < 0) {
            m_pointer += m_bufferSize;
        }
    }
    for (int line = 0; line < lines; ++line) {
        LayOutLine(start, line, count);
    }
}

void EndlessScrollListWrapper::LayOutLine(int start, int line, int count) {
    EndlessScrollAdapter* adapter = m_adapter.Get();
    if (adapter == nullptr) {
        return;
    }
    const int lineIndex = start + line;
    int items = m_maxPerLine;
    if (lineIndex == count / m_maxPerLine) {
        const int rest = count % m_maxPerLine;
        items = rest == 0 ? m_maxPerLine : rest;
    }
    const Vector3 origin(m_leftOffset,
                         m_topOffset - static_cast<float>(start) * m_cellHeight -
                             static_cast<float>(line) * m_cellHeight,
                         0.0f);
    for (int i = 0; i < items; ++i) {
        const int itemIndex = lineIndex * m_maxPerLine + i;
        // Never bind past the end of the items, whatever the line arithmetic says.
        if (itemIndex >= count) {
            break;
        }
        // Wraps past the end of the ring. m_bufferSize is above 0 here because UpdateVisibleLines
        // returns early otherwise.
        const int slot = (m_pointer + line * m_maxPerLine + i) % m_bufferSize;
        Transform* holder = Holder(static_cast<std::size_t>(slot));
        if (holder == nullptr) {
            continue;
        }
        holder->SetLocalPosition(origin + Vector3(static_cast<float>(i) * m_cellWidth, 0, 0));
        adapter->BindViewHolder(*holder, itemIndex);
    }
}

void EndlessScrollListWrapper::OnClipMove() {
    if (m_adapter && !m_resettingClip) {
        UpdateVisibleLines(false);
    }
}

void EndlessScrollListWrapper::StopFollowingClip() {
    m_clipListener.Disconnect();
}

void EndlessScrollListWrapper::OnDestroy() {
    StopFollowingClip();
}

}  // namespace game
