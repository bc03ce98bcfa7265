#pragma once

#include <string>

#include "engine/ListenerList.h"
#include "engine/Object.h"

namespace game {

// On a label's object: shows the text of a localisation key in the current language, and again
// whenever the language changes. A key without a text shows as the key itself.
//
// Fields: "key".
class UiLocalizedLabel : public engine::Component {
public:
    const std::string& Key() const { return m_key; }
    void SetKey(std::string key);
    // Writes the key's text into the label on this object, when there is one.
    void Refresh() const;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void OnEnable() override { Refresh(); }

private:
    std::string m_key;
    engine::Connection m_languageChanged;
};

}  // namespace game
