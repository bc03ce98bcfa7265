/*
 * Runs one of several subtrees at a time, chosen by scoring each subtree's consideration against a
 * stored context. Tick calls Pick only when no part is current, then ticks that part until it
 * returns something other than Running. The result is kept in the part, where the next Pick reads
 * it to adjust the weight. Scores and parts share their indices, which is how the selector's
 * answer leads back to a subtree.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "world/ai/behaviour/BehaviourNodes.h"
#include "world/ai/utility/UtilityConsiderations.h"
#include "world/ai/utility/UtilityDetail.h"

namespace game {

// One subtree of a utility selector node with the consideration that scores it.
template <class TContext>
struct UtilityTreePart {
    BehaviourNodePtr node;
    ConsiderationPtr<TContext> consideration;
    DebugNodePtr DebugNode;
    // Set when a run ends; Pick turns a Failure back into Success once it has lowered the weight,
    // so each failure counts once.
    BehaviourStatus LastRunStatus = BehaviourStatus::Success;
    // True from the pick that halved the weight until the pick that doubles it.
    bool WeightChanged = false;
};

// Picks one of its subtrees by utility and runs it to completion before picking again. A
// subtree that failed counts at half weight in the next pick and at double weight (at most 1)
// in the pick after that; only the copy used for the pick changes, not the consideration.
template <class TContext>
class UtilityBehaviourSelectorNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    using Part = UtilityTreePart<TContext>;

    // The score list is sized from m_parts, not from the parameter, which has been moved from by
    // then. This relies on m_parts being declared before m_partScores.
    UtilityBehaviourSelectorNode(std::string name, TContext context,
                                 std::shared_ptr<IUtilitySelector> selector,
                                 std::vector<Part> utilityTreeParts)
        : BehaviourNodeBase(std::move(name)),
          m_context(std::move(context)),
          m_selector(std::move(selector)),
          m_parts(std::move(utilityTreeParts)),
          m_partScores(m_parts.size(), Utility(0.0f, 0.0f)) {}

    BehaviourStatus Tick(float dt) override {
        // Considerations are not evaluated while a part is running, so a better score elsewhere
        // never interrupts it.
        if (m_current == kNone) {
            m_current = Pick();
            if (m_current == kNone) {
                return BehaviourStatus::Failure;
            }
        }
        Part& part = m_parts[m_current];
        const BehaviourStatus result = Report(part.node->Tick(dt));
        if (result == BehaviourStatus::Running) {
            return result;
        }
        part.LastRunStatus = result;
        m_current = kNone;
        return result;
    }

    // Only the current part's node is reset. LastRunStatus and WeightChanged survive, so an
    // earlier failure still affects the next pick.
    void Reset() override {
        if (m_current != kNone) {
            m_parts[m_current].node->Reset();
        }
        m_current = kNone;
    }

    DebugNodePtr BuildDebugNode(int depth) override {
        MakeDebugNode(depth, "(UtilityBehaviourSelectorNode)");
        for (Part& part : m_parts) {
            if (part.node == nullptr) {
                continue;
            }
            part.DebugNode = part.node->BuildDebugNode(depth + 1);
            // Shows the consideration's own score for now; Pick later replaces it with the
            // weight-adjusted one.
            if (part.DebugNode != nullptr && part.consideration != nullptr) {
                part.DebugNode->Detail =
                    FormatUtilityDetail(part.consideration->ConsiderationUtilityScore());
            }
            BehaviourTreeDebugGraph::Instance().Connect(m_debugNode, part.DebugNode);
        }
        return m_debugNode;
    }

    // Scores as of the latest pick, with adjusted weights, in the order of Parts.
    const std::vector<Utility>& PartScores() const { return m_partScores; }
    const std::vector<Part>& Parts() const { return m_parts; }

private:
    // The largest size_t value, used as "no part" because it can't be an index into m_parts.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Scores every part and asks the selector; a part without a node or consideration scores 0
    // and is never picked.
    std::size_t Pick() {
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            Part& part = m_parts[i];
            if (part.node == nullptr || part.consideration == nullptr) {
                engine::Log::Error("Utility selector " + m_name + " has a part without " +
                                   (part.node == nullptr ? "a node" : "a consideration"));
                // The entry is written even for an unusable part, to keep later scores at their
                // parts' indices and to clear any older value.
                m_partScores[i] = Utility(0.0f, 0.0f);
                continue;
            }
            part.consideration->Consider(m_context);
            Utility score = part.consideration->ConsiderationUtilityScore();
            // With a consideration weight of 0.4, a failure gives 0.2 in the next pick, 0.8 in the
            // one after and then 0.4 again. Failing again after the halved pick gives 0.2, not
            // 0.1, because each pick starts from a new copy of the score.
            if (part.LastRunStatus == BehaviourStatus::Failure) {
                part.LastRunStatus = BehaviourStatus::Success;
                score.SetWeight(score.Weight() * 0.5f);
                part.WeightChanged = true;
            } else if (part.WeightChanged) {
                score.SetWeight(score.Weight() * 2.0f);
                part.WeightChanged = false;
            }
            m_partScores[i] = score;
            if (part.DebugNode != nullptr) {
                part.DebugNode->Detail = FormatUtilityDetail(score);
            }
        }
        if (m_selector == nullptr) {
            engine::Log::Error("Utility selector " + m_name + " has no selector");
            return kNone;
        }
        const int picked = m_selector->Select(m_partScores);
        // The sign is tested first, since a negative value would turn into a huge index in the
        // cast.
        if (picked < 0 || static_cast<std::size_t>(picked) >= m_parts.size()) {
            return kNone;
        }
        const std::size_t index = static_cast<std::size_t>(picked);
        const Part& part = m_parts[index];
        // The selector sees only scores, so it may still return a part that was given 0 for
        // lacking a node or consideration. Such a choice counts as no pick, and Tick can use the
        // node without a null test.
        return part.node != nullptr && part.consideration != nullptr ? index : kNone;
    }

    TContext m_context;
    std::shared_ptr<IUtilitySelector> m_selector;
    std::vector<Part> m_parts;
    std::vector<Utility> m_partScores;
    std::size_t m_current = kNone;
};

}  // namespace game
