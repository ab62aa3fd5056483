// SDL's text editing as input-method messages: start, each change, the commit and a cancel.
#include "Platform/Os/InputMethod.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Os;

SDL_Event editing(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = 3;
    std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
    return event;
}

SDL_Event typed(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = 3;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// "number:lParam" per message.
std::string run(InputMethod& method, const SDL_Event& event, bool* taken = nullptr)
{
    std::vector<WindowMessage> out;
    const bool took = method.translate(event, 50, out);
    if (taken != nullptr)
        *taken = took;
    std::string text;
    for (const WindowMessage& message : out)
        text += std::to_string(message.message) + ":" + std::to_string(message.lParam) + " ";
    return text;
}

TEST(InputMethod, CompositionMessagesAndStrings)
{
    InputMethod method;
    bool taken = false;
    // Text typed without a composition is the pump's ordinary WM_CHAR.
    EXPECT_EQ(run(method, typed("a"), &taken), "");
    EXPECT_FALSE(taken);
    // An empty edit without a composition says nothing.
    EXPECT_EQ(run(method, editing(""), &taken), "");
    EXPECT_TRUE(taken);
    EXPECT_FALSE(method.isComposing());

    EXPECT_EQ(run(method, editing("ni")), "269:0 271:8 "); // WM_IME_STARTCOMPOSITION, COMPOSITION GCS_COMPSTR
    EXPECT_EQ(method.compositionText(), u"ni");
    EXPECT_EQ(run(method, editing("\xE4\xBD\xA0")), "271:8 ");
    EXPECT_EQ(method.compositionText(), u"\u4F60");
    // The commit: the result string, then the end.
    EXPECT_EQ(run(method, typed("\xE4\xBD\xA0\xE5\xA5\xBD")), "271:2048 270:0 ");
    EXPECT_EQ(method.resultText(), u"\u4F60\u597D");
    EXPECT_FALSE(method.isComposing());

    // A cancelled composition: emptied, then ended.
    EXPECT_EQ(run(method, editing("x")), "269:0 271:8 ");
    EXPECT_EQ(run(method, editing("")), "271:8 270:0 ");
    EXPECT_EQ(method.compositionText(), u"");
    EXPECT_FALSE(method.isComposing());
    // A broken UTF-8 sequence is read as single bytes, never past the event's text.
    EXPECT_EQ(run(method, editing("\xE4\xBD")), "269:0 271:8 ");
    EXPECT_EQ(method.compositionText().size(), 2u);
}

} // namespace
