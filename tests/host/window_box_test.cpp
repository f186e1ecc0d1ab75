// The in-window message box: its text wrapped to the panel, its modal loop
// closed by the keys and the button, and the picture shown again after it.
#include "host/window_box.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sdl_screen.h"
#include "host/ttf_text.h"
#include "render/picture_geometry.h"

namespace qx {
namespace {

class WindowBoxTest : public testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ASSERT_TRUE(text.Open().IsOk());
        ASSERT_TRUE(screen.Open("Quillorax test", kPictureWidth, kPictureHeight, 2).IsOk()) << SDL_GetError();
        picture.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 31);
        screen.Show(SurfaceView{picture.data(), kPictureWidth, kPictureHeight}, 0, 0, kPictureWidth, kPictureHeight);
    }
    // What is queued, in order: SDL's poll ends each round of its queue
    // with one empty answer, so a few polls take everything.
    static std::vector<SDL_Event> Queued() {
        std::vector<SDL_Event> out;
        SDL_Event e;
        for (int round = 0; round < 3; ++round) {
            while (SDL_PollEvent(&e) == 1) out.push_back(e);
        }
        return out;
    }
    void PushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(screen.Window());
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    TtfText text;
    SdlScreen screen;
    std::vector<uint16_t> picture;
};

// Every line fits, no word is lost or split where it need not be, and the
// empty lines between paragraphs stay.
TEST_F(WindowBoxTest, TextIsWrappedToTheWidthAndKeepsItsParagraphs) {
    const char* body =
        "Audio Input not available.\n\nQuillorax cannot start without Audio input.\n\nCode = 7\n\n"
        "No microphone was found: connect one, or choose another in Input.";
    const int width = 150;
    const std::vector<std::string> lines = WrapText(text, body, width);
    std::string joined;  // the lines joined again: the text as it was
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(text.WidthUtf8(TextFont::kDefault, line.c_str(), static_cast<int>(line.size())), width) << line;
        if (i > 0) joined += lines[i - 1].empty() || line.empty() ? "\n" : " ";
        joined += line;
    }
    EXPECT_EQ(joined, body);
    EXPECT_GT(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Audio Input not available.");
    EXPECT_EQ(lines[1], "");
    // A word wider than the line is cut, not dropped.
    const std::vector<std::string> cut = WrapText(text, "Supercalifragilisticexpialidocious", 40);
    std::string whole;
    for (const std::string& piece : cut) whole += piece;
    EXPECT_GT(cut.size(), 1u);
    EXPECT_EQ(whole, "Supercalifragilisticexpialidocious");
}

// Enter, Escape or Space closes it; a quit ends it and is put back, as the
// window's close, for the application; the picture is shown again as it was.
TEST_F(WindowBoxTest, KeysCloseItAndThePictureComesBack) {
    for (const SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE}) {
        PushKey(key);
        EXPECT_TRUE(ShowWindowBox(screen, text, "Error", "Audio output not available.", "OK"));
        EXPECT_EQ(screen.Picture(), picture);
        for (const SDL_Event& left : Queued()) EXPECT_NE(left.type, SDL_KEYDOWN) << "the key was the box's";
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(ShowWindowBox(screen, text, "About Quillorax", "Quillorax", "Done"));
    int closes = 0;
    for (const SDL_Event& back : Queued()) {
        closes += back.type == SDL_WINDOWEVENT && back.window.event == SDL_WINDOWEVENT_CLOSE;
    }
    EXPECT_EQ(closes, 1);
}

// A click that goes down and up on the button closes it; one elsewhere
// does not (a key pushed after the clicks is still there afterwards).
TEST_F(WindowBoxTest, TheButtonClosesIt) {
    const Uint32 id = SDL_GetWindowID(screen.Window());
    const auto push = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 2 * x;  // scale 2
        e.button.y = 2 * y;
        SDL_PushEvent(&e);
    };
    // One line of text: caption bar, padding, the line, padding, the button,
    // padding; the panel centred on the picture, the button in its middle.
    const int line = text.LineHeight(TextFont::kDefault);
    const int panel = (line + 6) + 8 + (line + 2) + 8 + (line + 8) + 8;
    const int buttonMiddle = (kPictureHeight - panel) / 2 + panel - 8 - (line + 8) / 2;
    push(SDL_MOUSEBUTTONDOWN, 20, 5);
    push(SDL_MOUSEBUTTONUP, 20, 5);
    push(SDL_MOUSEBUTTONDOWN, kPictureWidth / 2, buttonMiddle);
    push(SDL_MOUSEBUTTONUP, kPictureWidth / 2, buttonMiddle);
    PushKey(SDLK_RETURN);
    EXPECT_TRUE(ShowWindowBox(screen, text, "Info", "Guitar", "OK"));
    int keys = 0;
    for (const SDL_Event& e : Queued()) keys += e.type == SDL_KEYDOWN;
    EXPECT_EQ(keys, 1) << "the button closed it, not the key";
}

// Text that cannot fit on the picture, and a box for a hidden window, are
// left to the host's box.
TEST_F(WindowBoxTest, TextThatDoesNotFitIsNotShown) {
    std::string tall;
    for (int i = 0; i < 40; ++i) tall += "line\n";
    EXPECT_FALSE(ShowWindowBox(screen, text, "Info", tall.c_str(), "OK"));
    EXPECT_EQ(screen.Picture(), picture);
    // Nor is any box in a window that is not on show.
    SDL_HideWindow(screen.Window());
    EXPECT_FALSE(ShowWindowBox(screen, text, "Info", "Guitar", "OK"));
}

}  // namespace
}  // namespace qx
