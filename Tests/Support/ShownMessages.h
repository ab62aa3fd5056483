#pragma once
// In-game interfaces of tests: QuietInGameUI answers the required operations with nothing;
// ShownMessages also keeps the message lines it is handed, as 8-bit text.

#include "GameEngine/GameClient/InGameUI.h"

#include <string>
#include <vector>

namespace Tests {

class QuietInGameUI : public InGameUI {
public:
    bool getInputEnabled() const override { return true; }
    void setInputEnabled(bool) override {}
    void hideDiplomacy() override {}
    void closeChat() override {}
    void hideQuitMenu() override {}
};

class ShownMessages : public QuietInGameUI {
public:
    void message(const UnicodeString& text, uint32_t) override
    {
        std::string bytes;
        for (int32_t i = 0; i < text.getLength(); ++i)
            bytes += static_cast<char>(text.str()[i]);
        shown.push_back(bytes);
    }
    std::vector<std::string> shown;
};

} // namespace Tests
