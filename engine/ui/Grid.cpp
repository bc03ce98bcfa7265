/*
 * Positions the children of an object in rows and columns, growing right along x and down along
 * negative y. Both layouts collect the live children in child order, compute a place for each,
 * write only x and y, and raise OnReposition last, when all children are in place. Grid derives a
 * cell from the child's index alone, while Table first measures every child and then places them
 * in a second pass.
 */
#include "engine/ui/Grid.h"

#include <algorithm>
#include <vector>

#include "engine/Fields.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

constexpr std::pair<const char*, Grid::Arrangement> kArrangementNames[] = {
    {"Horizontal", Grid::Arrangement::Horizontal},
    {"Vertical", Grid::Arrangement::Vertical},
};

std::vector<Transform*> LaidOutChildren(const Transform& parent, bool skipInactive) {
    std::vector<Transform*> children;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        Transform* child = parent.GetChild(i);
        if (child != nullptr && child->Object().IsAlive() &&
            (!skipInactive || child->Object().ActiveSelf())) {
            children.push_back(child);
        }
    }
    return children;
}

// Leaves z as it was, so a child's depth offset survives the layout.
void PlaceXY(Transform& transform, float x, float y) {
    Vector3 position = transform.LocalPosition();
    position.x = x;
    position.y = y;
    transform.SetLocalPosition(position);
}

}  // namespace

void Grid::SetCellSize(float width, float height) {
    m_cellWidth = width;
    m_cellHeight = height;
}

void Grid::Reposition() {
    const std::vector<Transform*> children = LaidOutChildren(GetTransform(), m_hideInactive);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int index = static_cast<int>(i);
        // With maxPerLine 3, index 7 gives along 1 and across 2. A horizontal grid puts that in
        // column 1, row 2, at (200, -400) with 200 by 200 cells; a vertical one swaps the two.
        const int along = m_maxPerLine > 0 ? index % m_maxPerLine : index;
        const int across = m_maxPerLine > 0 ? index / m_maxPerLine : 0;
        const bool horizontal = m_arrangement == Arrangement::Horizontal;
        const int column = horizontal ? along : across;
        const int row = horizontal ? across : along;
        PlaceXY(*children[i], static_cast<float>(column) * m_cellWidth,
                -static_cast<float>(row) * m_cellHeight);
    }
    OnReposition.Raise();
}

void Grid::ReadFields(const Json& fields) {
    // Before :: the compiler looks up only namespaces and types, so fields:: means the namespace
    // although the parameter has the same name.
    fields::Read(fields, "cellWidth", m_cellWidth);
    fields::Read(fields, "cellHeight", m_cellHeight);
    fields::ReadEnum(fields, "arrangement", m_arrangement, kArrangementNames);
    fields::Read(fields, "maxPerLine", m_maxPerLine);
    fields::Read(fields, "hideInactive", m_hideInactive);
}

void Table::Reposition() {
    const std::vector<Transform*> children = LaidOutChildren(GetTransform(), true);
    const std::size_t columns = m_columns > 0 ? static_cast<std::size_t>(m_columns)
                                              : std::max<std::size_t>(1, children.size());
    // Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3
    // = 3 rows.
    const std::size_t rows = children.empty() ? 0 : (children.size() + columns - 1) / columns;
    std::vector<float> widths(columns, 0.0f);
    std::vector<float> heights(rows, 0.0f);
    const auto sizeOf = [](const Transform& child) {
        const Widget* widget = child.Object().GetComponent<Widget>();
        return widget != nullptr
                   ? Vector2(static_cast<float>(widget->Width()) * child.LocalScale().x,
                             static_cast<float>(widget->Height()) * child.LocalScale().y)
                   : Vector2::Zero();
    };
    // All widths and heights must be known before anything is placed, since a later row can widen
    // an earlier row's column.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vector2 size = sizeOf(*children[i]);
        widths[i % columns] = Mathf::Max(widths[i % columns], size.x);
        heights[i / columns] = Mathf::Max(heights[i / columns], size.y);
    }
    float y = 0.0f;
    for (std::size_t row = 0; row < rows; ++row) {
        float x = 0.0f;
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t index = row * columns + column;
            if (index >= children.size()) {
                break;
            }
            Transform& child = *children[index];
            const Widget* widget = child.Object().GetComponent<Widget>();
            // A child without a widget has zero size, so it lands on the padded top left corner of
            // its cell.
            const Vector2 pivot =
                widget != nullptr ? PivotOffset(widget->GetPivot()) : Vector2(0.0f, 1.0f);
            const Vector2 size = sizeOf(child);
            // Shifts the child from its pivot so that its top left corner meets the cell's padded
            // corner. With a pivot offset of (0.5, 0.5) and a size of 100 by 40, it moves 50 right
            // and 20 down.
            PlaceXY(child, x + m_padding.x + pivot.x * size.x,
                    -(y + m_padding.y) - (1.0f - pivot.y) * size.y);
            x += widths[column] + 2.0f * m_padding.x;
        }
        y += heights[row] + 2.0f * m_padding.y;
    }
    OnReposition.Raise();
}

void Table::ReadFields(const Json& fields) {
    fields::Read(fields, "columns", m_columns);
    fields::ReadVector(fields, "padding", m_padding, 2);
}

}  // namespace engine::ui
