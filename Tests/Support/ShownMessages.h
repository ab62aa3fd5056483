#pragma once
// An in-game interface that keeps the message lines it is handed, as 8-bit text, and ignores the
// rest.

#include "GameEngine/GameClient/InGameUI.h"

#include <string>
#include <vector>

namespace Tests {

class ShownMessages : public InGameUI {
public:
    bool getInputEnabled() const override { return true; }
    void setInputEnabled(bool) override {}
    void hideDiplomacy() override {}
    void closeChat() override {}
    void hideQuitMenu() override {}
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
