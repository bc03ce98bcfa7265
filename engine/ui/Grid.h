#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine::ui {

// Lays out its object's children in cells of a fixed size: the first at the origin, further
// ones to the right (horizontal) or downwards (vertical), wrapping after maxPerLine.
class Grid : public Component {
public:
    enum class Arrangement { Horizontal, Vertical };

    float CellWidth() const { return m_cellWidth; }
    float CellHeight() const { return m_cellHeight; }
    void SetCellSize(float width, float height);
    Arrangement GetArrangement() const { return m_arrangement; }
    void SetArrangement(Arrangement arrangement) { m_arrangement = arrangement; }
    // 0 or less: one line without wrapping.
    int MaxPerLine() const { return m_maxPerLine; }
    void SetMaxPerLine(int count) { m_maxPerLine = count; }
    // Inactive children take no cell.
    bool HideInactive() const { return m_hideInactive; }
    void SetHideInactive(bool hide) { m_hideInactive = hide; }

    // Places the children now, then raises OnReposition.
    void Reposition();
    Signal<> OnReposition;

    // Fields: "cellWidth", "cellHeight", "arrangement" ("Horizontal", "Vertical"),
    // "maxPerLine", "hideInactive".
    void ReadFields(const Json& fields) override;

protected:
    void Start() override { Reposition(); }

private:
    float m_cellWidth = 200.0f;
    float m_cellHeight = 200.0f;
    Arrangement m_arrangement = Arrangement::Horizontal;
    int m_maxPerLine = 0;
    bool m_hideInactive = true;
};

// Lays out its object's children in rows of a number of columns, each column as wide and each
// row as high as its largest child widget, with padding around every cell.
class Table : public Component {
public:
    int Columns() const { return m_columns; }
    // 0 or less: a single row.
    void SetColumns(int columns) { m_columns = columns; }
    const Vector2& Padding() const { return m_padding; }
    void SetPadding(const Vector2& padding) { m_padding = padding; }

    void Reposition();
    Signal<> OnReposition;

    // Fields: "columns", "padding" ([x, y]).
    void ReadFields(const Json& fields) override;

protected:
    void Start() override { Reposition(); }

private:
    int m_columns = 0;
    Vector2 m_padding;
};

}  // namespace engine::ui
