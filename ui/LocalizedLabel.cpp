/*
 * Writes the text for a localisation key into the label beside it, on waking, on enabling, on a
 * key change and on each language change.
 */
#include "ui/LocalizedLabel.h"

#include "engine/Fields.h"
#include "engine/Localization.h"
#include "engine/ui/Label.h"

namespace game {

void UiLocalizedLabel::SetKey(std::string key) {
    m_key = std::move(key);
    Refresh();
}

void UiLocalizedLabel::Refresh() const {
    // Without a key the label keeps the text it already has.
    if (m_key.empty()) {
        return;
    }
    if (engine::ui::Label* label = GetComponent<engine::ui::Label>()) {
        label->SetText(engine::Localization::Shared().Get(m_key));
    }
}

// Only stores the key; the label changes at the next Refresh.
void UiLocalizedLabel::ReadFields(const engine::Json& fields) {
    engine::fields::Read(fields, "key", m_key);
}

void UiLocalizedLabel::Awake() {
    // The shared tables outlive every label; the connection ends with this component.
    const engine::Handle<UiLocalizedLabel> self(this);
    m_languageChanged =
        engine::Localization::Shared().OnLanguageChanged.Connect([self](const std::string&) {
            if (const UiLocalizedLabel* label = self.Get()) {
                label->Refresh();
            }
        });
    Refresh();
}

}  // namespace game
