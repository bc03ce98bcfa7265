#pragma once

// A bounding volume tree over world-space boxes for the physics queries, kept in flat arrays.
//
// The tree is built once over a set of items (balanced: each node splits its items in half along
// its widest axis); afterwards an item can be moved (its leaf and the leaf's ancestors are refitted
// to the exact union of what they hold) or cleared (its box becomes empty, so no query reaches it
// again). Callers rebuild when enough items were moved or cleared that the tree has grown loose.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

struct Aabb {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};  // Inverted by default: empty.

    // Without a branch per axis: the walks test many boxes whose answers are hard to predict.
    bool Overlaps(const Aabb& other) const {
        return static_cast<bool>(
            static_cast<int>(lo[0] <= other.hi[0]) & static_cast<int>(other.lo[0] <= hi[0]) &
            static_cast<int>(lo[1] <= other.hi[1]) & static_cast<int>(other.lo[1] <= hi[1]) &
            static_cast<int>(lo[2] <= other.hi[2]) & static_cast<int>(other.lo[2] <= hi[2]));
    }
    void Grow(const Aabb& other) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = other.lo[i] < lo[i] ? other.lo[i] : lo[i];
            hi[i] = other.hi[i] > hi[i] ? other.hi[i] : hi[i];
        }
    }
};

// A box that the walks test many stored boxes against: the same answer as Aabb::Overlaps, all
// three axes at once. A stored box is read as two runs of four floats, so it must be followed
// by four bytes of its own struct (a node's or an item's payload).
class OverlapQuery {
public:
    explicit OverlapQuery(const Aabb& box) : m_box(box) {
#if defined(__SSE2__)
        // The fourth lane always passes: lo against +inf, -inf against hi (a NaN there would
        // fail, so that lane is masked off too).
        m_hi = _mm_setr_ps(box.hi[0], box.hi[1], box.hi[2], FLT_MAX);
        m_lo = _mm_setr_ps(box.lo[0], box.lo[1], box.lo[2], -FLT_MAX);
#endif
    }
    const Aabb& Box() const {
        return m_box;
    }

    // Whether the stored box overlaps the query box: stored.Overlaps(query box).
    bool Meets(const Aabb& stored) const {
#if defined(__SSE2__)
        const __m128 lo = _mm_loadu_ps(stored.lo);
        const __m128 hi = _mm_loadu_ps(stored.hi);
        const __m128 both = _mm_and_ps(_mm_cmple_ps(lo, m_hi), _mm_cmple_ps(m_lo, hi));
        return (_mm_movemask_ps(both) & 7) == 7;
#else
        return stored.Overlaps(m_box);
#endif
    }

private:
    Aabb m_box;
#if defined(__SSE2__)
    __m128 m_lo;
    __m128 m_hi;
#endif
};

// A segment from origin to origin + delta, parameterised by t in [0, 1].
struct TreeRay {
    float origin[3];
    float inverse[3];  // 1 / delta, a huge finite value for a zero component.
    int negative[3];   // 1 where delta is negative: the slab's near side is its upper face.
    int nearSide[3];   // Per axis, the index into a box's {lo, hi} floats of the face met first.
    int farSide[3];

    TreeRay(const float from[3], const float delta[3]) {
        for (int i = 0; i < 3; ++i) {
            origin[i] = from[i];
            inverse[i] = 1.0f / (delta[i] != 0.0f ? delta[i] : 1e-30f);
            negative[i] = inverse[i] < 0.0f ? 1 : 0;
            nearSide[i] = negative[i] * 3 + i;
            farSide[i] = (1 - negative[i]) * 3 + i;
        }
    }

    // Whether the ray meets the box for some t in [0, maxT]; an empty box is never met.
    bool Hits(const Aabb& box, float maxT) const {
        const float* faces = box.lo;  // lo and hi follow each other: six floats.
        float enter = 0.0f;
        float exit = maxT;
        for (int i = 0; i < 3; ++i) {
            const float a = (faces[nearSide[i]] - origin[i]) * inverse[i];
            const float b = (faces[farSide[i]] - origin[i]) * inverse[i];
            enter = a > enter ? a : enter;
            exit = b < exit ? b : exit;
        }
        return enter <= exit;
    }
};

// Items are boxes with a payload; the walks hand back the slot of each item they reach, so a
// caller can keep what it tests in its own array in slot order.
template <class Payload>
class QueryTree {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    // The box comes first and is followed by the payload (OverlapQuery reads past it).
    struct Item {
        Aabb box;
        Payload payload{};
    };
    static_assert(sizeof(Payload) >= 4);

    // Replaces the tree with these items. Their slots (the indices Update and Clear take) are
    // the order of Items() afterwards.
    void Build(std::vector<Item> items) {
        m_nodes.clear();
        m_parents.clear();
        m_leafOf.assign(items.size(), None);
        m_items = std::move(items);
        if (m_items.empty()) {
            return;
        }
        // Items are ordered through an index array so that the split sorts small values; they
        // are laid out in leaf order at the end.
        m_order.resize(m_items.size());
        for (std::uint32_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = i;
        }
        m_centres.resize(m_items.size() * 3);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                m_centres[i * 3 + axis] =
                    0.5f * (m_items[i].box.lo[axis] + m_items[i].box.hi[axis]);
            }
        }
        m_nodes.reserve(2 * m_items.size() / kLeafSize + 2);
        m_parents.reserve(m_nodes.capacity());
        BuildRange(0, static_cast<std::uint32_t>(m_items.size()), None);
        std::vector<Item> laidOut;
        laidOut.reserve(m_items.size());
        for (std::uint32_t index : m_order) {
            laidOut.push_back(m_items[index]);
        }
        m_items = std::move(laidOut);
        m_order = {};
        m_centres = {};
    }

    // Moves an item (and refits its leaf and the leaf's ancestors).
    void Update(std::uint32_t slot, const Aabb& box, const Payload& payload) {
        if (slot < m_items.size()) {
            m_items[slot] = {box, payload};
            Refit(m_leafOf[slot]);
        }
    }
    // Empties an item's box: no query reaches it again.
    void Clear(std::uint32_t slot) { Update(slot, Aabb{}, Payload{}); }
    // Changes an item without refitting; RefitAll then refits every node at once.
    void Set(std::uint32_t slot, const Aabb& box, const Payload& payload) {
        if (slot < m_items.size()) {
            m_items[slot] = {box, payload};
        }
    }
    void RefitAll() {
        // Children come after their parent, so one backward pass sees every child refitted.
        for (std::size_t index = m_nodes.size(); index-- > 0;) {
            Node& node = m_nodes[index];
            if (node.count != 0) {
                node.box = LeafBox(node);
            } else {
                node.box = m_nodes[index + 1].box;
                node.box.Grow(m_nodes[node.next].box);
            }
        }
    }

    const std::vector<Item>& Items() const { return m_items; }
    std::size_t Size() const { return m_items.size(); }

    // Calls visit(slot) for every item whose box the ray meets before maxT; visit returns the
    // new maxT (the current one to keep going, a smaller one to look only nearer, a negative
    // one to stop). Nearer subtrees are visited first.
    template <class Visit>
    void Raycast(const TreeRay& ray, float maxT, Visit&& visit) const {
        if (m_nodes.empty() || !ray.Hits(m_nodes[0].box, maxT)) {
            return;
        }
        // A node is reached only once its box is known to be met; both children are tested
        // before either is entered, and the nearer one is entered first.
        std::uint32_t stack[kMaxDepth];
        int depth = 0;
        std::uint32_t index = 0;
        for (;;) {
            const Node& node = m_nodes[index];
            if (node.count == 0) {
                std::uint32_t first = index + 1;
                std::uint32_t second = node.next;
                if (ray.negative[node.axis] != 0) {
                    std::swap(first, second);
                }
                const bool hitsFirst = ray.Hits(m_nodes[first].box, maxT);
                const bool hitsSecond = ray.Hits(m_nodes[second].box, maxT);
                if (hitsFirst) {
                    if (hitsSecond) {
                        stack[depth++] = second;
                    }
                    index = first;
                    continue;
                }
                if (hitsSecond) {
                    index = second;
                    continue;
                }
            } else {
                for (std::uint32_t i = node.next; i < node.next + node.count; ++i) {
                    if (ray.Hits(m_items[i].box, maxT)) {
                        maxT = visit(i);
                        if (maxT < 0.0f) {
                            return;
                        }
                    }
                }
            }
            // A pending sibling was met before maxT shrank: test it again.
            do {
                if (depth == 0) {
                    return;
                }
                index = stack[--depth];
            } while (!ray.Hits(m_nodes[index].box, maxT));
        }
    }

    // Calls visit(slot) for every item whose box overlaps the box; visit returns false to stop.
    // Returns false when stopped.
    template <class Visit>
    bool Overlap(const Aabb& box, Visit&& visit) const {
        const OverlapQuery query(box);
        if (m_nodes.empty() || !query.Meets(m_nodes[0].box)) {
            return true;
        }
        std::uint32_t stack[kMaxDepth];
        int depth = 0;
        std::uint32_t index = 0;
        for (;;) {
            const Node& node = m_nodes[index];
            if (node.count == 0) {
                const bool left = query.Meets(m_nodes[index + 1].box);
                const bool right = query.Meets(m_nodes[node.next].box);
                if (left) {
                    if (right) {
                        stack[depth++] = node.next;
                    }
                    index = index + 1;
                    continue;
                }
                if (right) {
                    index = node.next;
                    continue;
                }
            } else {
                for (std::uint32_t i = node.next; i < node.next + node.count; ++i) {
                    if (query.Meets(m_items[i].box) && !visit(i)) {
                        return false;
                    }
                }
            }
            if (depth == 0) {
                return true;
            }
            index = stack[--depth];
        }
    }

private:
    // The tree halves its items at every level, so its depth stays below 33 for any count that
    // fits 32 bits; the walks keep at most one pending sibling per level.
    static constexpr int kMaxDepth = 64;
    static constexpr std::uint32_t kLeafSize = 4;

    // The box comes first and is followed by more of the node (OverlapQuery reads past it).
    struct Node {
        Aabb box;
        std::uint32_t next = 0;   // Inner node: the right child (the left one follows the node).
                                  // Leaf: its first item.
        std::uint16_t count = 0;  // Items of a leaf; 0 for an inner node.
        std::uint16_t axis = 0;   // The axis an inner node splits.
    };

    Aabb LeafBox(const Node& leaf) const {
        Aabb box;
        for (std::uint32_t i = leaf.next; i < leaf.next + leaf.count; ++i) {
            box.Grow(m_items[i].box);
        }
        return box;
    }

    std::uint32_t BuildRange(std::uint32_t begin, std::uint32_t end, std::uint32_t parent) {
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
        m_parents.push_back(parent);
        Aabb box;
        Aabb centres;
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint32_t item = m_order[i];
            box.Grow(m_items[item].box);
            Aabb centre;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                centre.lo[axis] = centre.hi[axis] = m_centres[item * 3 + axis];
            }
            centres.Grow(centre);
        }
        m_nodes[index].box = box;
        if (end - begin <= kLeafSize) {
            m_nodes[index].next = begin;
            m_nodes[index].count = static_cast<std::uint16_t>(end - begin);
            for (std::uint32_t i = begin; i < end; ++i) {
                m_leafOf[i] = index;
            }
            return index;
        }
        std::size_t axis = 0;
        for (std::size_t candidate = 1; candidate < 3; ++candidate) {
            if (centres.hi[candidate] - centres.lo[candidate] >
                centres.hi[axis] - centres.lo[axis]) {
                axis = candidate;
            }
        }
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
                         [&](std::uint32_t a, std::uint32_t b) {
                             return m_centres[a * 3 + axis] < m_centres[b * 3 + axis];
                         });
        m_nodes[index].axis = static_cast<std::uint16_t>(axis);
        BuildRange(begin, middle, index);
        m_nodes[index].next = BuildRange(middle, end, index);
        return index;
    }

    void Refit(std::uint32_t node) {
        m_nodes[node].box = LeafBox(m_nodes[node]);
        for (node = m_parents[node]; node != None; node = m_parents[node]) {
            Aabb grown = m_nodes[node + 1].box;
            grown.Grow(m_nodes[m_nodes[node].next].box);
            m_nodes[node].box = grown;
        }
    }

    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_parents;  // Per node; None for the root.
    std::vector<std::uint32_t> m_leafOf;   // Per item slot.
    std::vector<Item> m_items;
    std::vector<std::uint32_t> m_order;  // Only while building.
    std::vector<float> m_centres;        // Only while building.
};

}  // namespace engine::physics_detail
