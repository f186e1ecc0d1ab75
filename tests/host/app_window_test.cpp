// The main window on SDL's dummy video driver: the messages it starts with,
// activation by visibility (not focus), taps against the menu bar and the
// letterbox, accelerators, closes, destroy and quit, and raise requests.
#include "host/app_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "os/single_instance.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr int kScale = 2;  // events arrive in window pixels, messages in logical ones

class AppWindowTest : public testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ASSERT_TRUE(window.Open(kScale).IsOk()) << SDL_GetError();
        Drain();
    }

    std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> out;
        WindowMessage m;
        while (window.PollMessage(m)) out.push_back(m);
        return out;
    }
    void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.WindowId();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void PushButton(Uint32 type, int logicalX, int logicalY) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window.WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = logicalX * kScale;
        e.button.y = logicalY * kScale;
        SDL_PushEvent(&e);
    }
    void Click(int x, int y) {
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
    }
    void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window.WindowId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static std::vector<int> Commands(const std::vector<WindowMessage>& messages) {
        std::vector<int> out;
        for (const auto& m : messages) {
            if (m.kind == WindowMessageKind::kCommand) out.push_back(m.command);
        }
        return out;
    }

    AppWindow window;
};

// A window SDL refuses (here: no such video driver) is said in one line by
// the caller, with SDL's reason in Error(); nothing is logged on the side.
TEST(AppWindowOpen, AFailureGivesItsReasonAndPrintsNothing) {
    SDL_setenv("SDL_VIDEODRIVER", "quillorax-no-such-driver", 1);
    AppWindow window;
    testing::internal::CaptureStderr();
    const Status refused = window.Open(kScale);
    EXPECT_EQ(refused.Code(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(window.IsOpen());
    EXPECT_NE(refused.Message().find("no display"), std::string::npos) << refused.Message();
    EXPECT_EQ(refused.Message().find('\n'), std::string::npos);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    const Status later = window.Open(kScale);  // and a later open works
    ASSERT_TRUE(later.IsOk()) << later.Message();
    EXPECT_EQ(later.Message(), "");
}

// A scale whose window would not fit the screen (the dummy driver's is
// 1024 x 768) opens at the largest whole number that fits instead.
TEST(AppWindowOpen, AScaleLargerThanTheScreenIsReducedToTheLargestThatFits) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    for (const int asked : {100, 5, 3}) {
        AppWindow window;
        ASSERT_TRUE(window.Open(asked).IsOk()) << SDL_GetError();
        EXPECT_EQ(window.Scale(), 2) << asked;  // 768 / 294 rows
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(window.WindowId()), &w, &h);
        EXPECT_EQ(w, 480);
        EXPECT_EQ(h, 588);
    }
    AppWindow small;
    ASSERT_TRUE(small.Open(1).IsOk());
    EXPECT_EQ(small.Scale(), 1);
}

TEST(AppWindowOpen, StartsWithCreateActivateAndAPaintOfThePicture) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    AppWindow window;
    ASSERT_TRUE(window.Open(kScale).IsOk()) << SDL_GetError();
    EXPECT_EQ(window.PictureWidth(), 240);
    EXPECT_EQ(window.PictureHeight(), 268);
    WindowMessage m;
    ASSERT_TRUE(window.PollMessage(m));
    EXPECT_EQ(m.kind, WindowMessageKind::kCreate);
    ASSERT_TRUE(window.PollMessage(m));
    EXPECT_EQ(m.kind, WindowMessageKind::kActivate);
    EXPECT_EQ(m.state, 1);
    ASSERT_TRUE(window.PollMessage(m));
    EXPECT_EQ(m.kind, WindowMessageKind::kPaint);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.w, kPictureWidth);
    EXPECT_EQ(m.h, kPictureHeight);
    while (window.PollMessage(m)) EXPECT_NE(m.kind, WindowMessageKind::kActivate);
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(window.WindowId()), &w, &h);
    EXPECT_EQ(w, 240 * kScale);
    EXPECT_EQ(h, 294 * kScale);
}

TEST_F(AppWindowTest, ActivateFollowsVisibilityNotFocusAndOnlyChanges) {
    struct Step {
        Uint8 event;
        int state;  // -1: no activate message
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, -1}, {SDL_WINDOWEVENT_HIDDEN, 0},
        {SDL_WINDOWEVENT_MINIMIZED, -1},  {SDL_WINDOWEVENT_FOCUS_GAINED, -1},
        {SDL_WINDOWEVENT_RESTORED, 1},    {SDL_WINDOWEVENT_SHOWN, -1},
        {SDL_WINDOWEVENT_MINIMIZED, 0},   {SDL_WINDOWEVENT_SHOWN, 1},
    };
    for (const Step& s : steps) {
        PushWindowEvent(s.event);
        int state = -1;
        for (const auto& m : Drain()) {
            if (m.kind == WindowMessageKind::kActivate) state = m.state;
        }
        EXPECT_EQ(state, s.state) << "window event " << int(s.event);
    }
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    const auto paint = Drain();
    ASSERT_EQ(paint.size(), 1u);
    EXPECT_EQ(paint[0].kind, WindowMessageKind::kPaint);
}

TEST_F(AppWindowTest, TapsComeOnlyFromThePictureInLogicalCoordinates) {
    PushButton(SDL_MOUSEBUTTONDOWN, 120, 100);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, WindowMessageKind::kTap);
    EXPECT_EQ(m[0].x, 120);
    EXPECT_EQ(m[0].y, 100);
    PushButton(SDL_MOUSEBUTTONDOWN, 239, 267);
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].x, 239);
    EXPECT_EQ(m[0].y, 267);
    EXPECT_FALSE(m[0].lockModifier);
    // Shift or Ctrl held: the tap asks for the lock.
    for (const SDL_Keymod held : {KMOD_LSHIFT, KMOD_RCTRL}) {
        SDL_SetModState(held);
        PushButton(SDL_MOUSEBUTTONDOWN, 120, 100);
        m = Drain();
        SDL_SetModState(KMOD_NONE);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_TRUE(m[0].lockModifier) << held;
    }
    // Letterbox (out of range), the menu bar's empty middle, a right button:
    // none of them is a tap.
    PushButton(SDL_MOUSEBUTTONDOWN, -3, 100);
    PushButton(SDL_MOUSEBUTTONDOWN, 241, 100);
    PushButton(SDL_MOUSEBUTTONDOWN, 150, 280);
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.windowID = window.WindowId();
    right.button.button = SDL_BUTTON_RIGHT;
    right.button.x = 20;
    right.button.y = 20;
    SDL_PushEvent(&right);
    PushButton(SDL_MOUSEBUTTONUP, 120, 100);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(AppWindowTest, MenuBarClicksSendCommandsAndAnOpenDropUpEatsTheNextPress) {
    const MenuRect pause = window.Menu().ButtonRect(0), close = window.Menu().ButtonRect(1);
    Click(pause.x + 12, pause.y + 12);
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kPause});
    EXPECT_TRUE(window.Checked(commands::kPause));
    window.SetChecked(commands::kPause, false);
    EXPECT_FALSE(window.Checked(commands::kPause));
    Click(close.x + 12, close.y + 12);
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kClose});

    const MenuRect help = window.Menu().TitleRect(1);
    Click(help.x + 5, help.y + 5);
    EXPECT_TRUE(Drain().empty());
    ASSERT_TRUE(window.Menu().IsOpen());
    const MenuRect about = window.Menu().ItemRect(0);
    Click(about.x + 5, about.y + 5);
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kAbout});

    Click(help.x + 5, help.y + 5);
    PushButton(SDL_MOUSEBUTTONDOWN, 20, 20);  // in the picture, but it closes the drop-up
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(window.Menu().IsOpen());
}

// Whatever size the window is given (a whole-number scale, between two,
// wider or taller than the client's shape), a click lands on the client
// pixel under it: taps at the picture's corners and middle, the Help title
// and its first item, and nothing in the margin beside the client.
TEST_F(AppWindowTest, ClicksMapToTheClientPixelUnderThemAtEverySize) {
    SDL_Window* sdl = SDL_GetWindowFromID(window.WindowId());
    const struct {
        int w, h;
    } sizes[] = {{480, 588}, {600, 735}, {1000, 700}, {401, 460}, {731, 1043}, {240, 294}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SDL_SetWindowSize(sdl, size.w, size.h);
        Drain();
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        ASSERT_EQ(w, size.w);
        // The client: as large as fits with its 240 x 294 shape, centred.
        const int cw = std::min(w, h * 240 / 294), ch = std::min(h, w * 294 / 240);
        ASSERT_LE(std::abs(cw * 294 - ch * 240), 294) << "the shape is kept";
        const int ox = (w - cw) / 2, oy = (h - ch) / 2;
        // The window pixel in the middle of client pixel (x, y).
        const auto at = [&](int x, int y, int& wx, int& wy) {
            wx = ox + static_cast<int>((x + 0.5) * cw / 240);
            wy = oy + static_cast<int>((y + 0.5) * ch / 294);
        };
        const auto push = [&](Uint32 type, int x, int y) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = window.WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            at(x, y, e.button.x, e.button.y);
            SDL_PushEvent(&e);
        };
        for (const auto& p : {std::pair<int, int>{0, 0}, {239, 267}, {120, 100}, {17, 201}}) {
            push(SDL_MOUSEBUTTONDOWN, p.first, p.second);
            const auto m = Drain();
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].kind, WindowMessageKind::kTap);
            EXPECT_EQ(m[0].x, p.first);
            EXPECT_EQ(m[0].y, p.second);
        }
        const MenuRect help = window.Menu().TitleRect(1);
        push(SDL_MOUSEBUTTONDOWN, help.x + 2, help.y + 2);
        push(SDL_MOUSEBUTTONUP, help.x + 2, help.y + 2);
        EXPECT_TRUE(Drain().empty());
        ASSERT_TRUE(window.Menu().IsOpen());
        const MenuRect about = window.Menu().ItemRect(0);
        push(SDL_MOUSEBUTTONDOWN, about.x + 2, about.y + about.h - 2);
        push(SDL_MOUSEBUTTONUP, about.x + 2, about.y + about.h - 2);
        EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kAbout});
        // The margin beside (or above) the client, where there is one.
        if (ox > 0 || oy > 0) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = window.WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = ox > 0 ? ox - 1 : w / 2;
            e.button.y = oy > 0 ? oy - 1 : h / 3;
            SDL_PushEvent(&e);
            EXPECT_TRUE(Drain().empty());
        }
    }
}

// F11 switches full screen and back; the command is the window's own and
// never reaches the application.
TEST_F(AppWindowTest, F11SwitchesFullScreenAndBack) {
    EXPECT_FALSE(window.FullScreen());
    PushKey(SDLK_F11);
    EXPECT_TRUE(Commands(Drain()).empty());
    EXPECT_TRUE(window.FullScreen());
    WindowMessage post;
    post.kind = WindowMessageKind::kCommand;
    post.command = commands::kFullScreen;
    window.Post(post);
    EXPECT_TRUE(Commands(Drain()).empty());
    EXPECT_FALSE(window.FullScreen());
}

TEST_F(AppWindowTest, AcceleratorsAndSpaceWorkThePauseButtonLikeAClick) {
    PushKey(SDLK_a, KMOD_LCTRL);
    PushKey(SDLK_q, KMOD_RCTRL);
    PushKey(SDLK_F1);
    PushKey(SDLK_a);  // a plain "a" is nothing
    PushKey(SDLK_SPACE);
    PushKey(SDLK_SPACE, KMOD_NONE, 1);  // key repeat: ignored
    EXPECT_EQ(Commands(Drain()), (std::vector<int>{commands::kAbout, commands::kQuit, commands::kManual, commands::kPause}));
    EXPECT_TRUE(window.Checked(commands::kPause));
    PushKey(SDLK_SPACE);
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kPause});
    EXPECT_FALSE(window.Checked(commands::kPause));

    // The diagnostics: Ctrl+Shift and a letter, neither modifier alone
    // (S and T without Ctrl are the views).
    const struct {
        SDL_Keycode key;
        int command;
        int shifted;
    } diagnostics[] = {{SDLK_p, commands::kSndProcTest, 0},
                       {SDLK_r, commands::kSndProcTestAndReset, 0},
                       {SDLK_n, commands::kPlayTestNote, 0},
                       {SDLK_t, commands::kTimingSeries, commands::kViewStrobe},
                       {SDLK_s, commands::kShowStatistics, commands::kViewSpiral},
                       {SDLK_d, commands::kDrawingTest, 0}};
    for (const auto& d : diagnostics) {
        PushKey(d.key, KMOD_LCTRL | KMOD_RSHIFT);
        PushKey(d.key, KMOD_LCTRL);
        PushKey(d.key, KMOD_LSHIFT);
        std::vector<int> expected{d.command};
        if (d.shifted != 0) expected.push_back(d.shifted);
        EXPECT_EQ(Commands(Drain()), expected) << d.command;
    }
    PushKey(SDLK_a, KMOD_LCTRL | KMOD_LSHIFT);  // About still
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kAbout});

    // L locks and unlocks the note; Ctrl+L is nothing.
    PushKey(SDLK_l);
    PushKey(SDLK_l, KMOD_LCTRL);
    EXPECT_EQ(Commands(Drain()), std::vector<int>{commands::kLockNote});

    // R shows the trace and N the note table, alone: with Shift, Ctrl or
    // both they are the diagnostics' (or nothing).
    PushKey(SDLK_r);
    PushKey(SDLK_n);
    PushKey(SDLK_r, KMOD_LSHIFT);
    PushKey(SDLK_n, KMOD_LCTRL);
    EXPECT_EQ(Commands(Drain()), (std::vector<int>{commands::kViewTrace, commands::kNoteTable}));
}

// The menu bar's keys reach it before any accelerator: F10 and Alt with a
// title's letter open, the arrows move while a drop-up is open (and step
// the reference, marked as a key's, while none is, a held key repeating),
// Enter chooses and Escape closes.
TEST_F(AppWindowTest, MenuKeysOpenTheDropUpsAndTheArrowsStepTheReference) {
    PushKey(SDLK_F10);
    EXPECT_TRUE(Drain().empty());
    ASSERT_TRUE(window.Menu().IsOpen());
    EXPECT_EQ(window.Menu().OpenIndex(), 0);
    PushKey(SDLK_DOWN);
    PushKey(SDLK_DOWN, KMOD_NONE, 1);  // held: the mark moves on
    PushKey(SDLK_RETURN);
    std::vector<WindowMessage> m = Drain();
    EXPECT_EQ(Commands(m), std::vector<int>{commands::kViola});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FALSE(m[0].fromKey) << "an item's command, as a click sends it";
    EXPECT_FALSE(window.Menu().IsOpen());

    PushKey(SDLK_h, KMOD_LALT);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(window.Menu().OpenIndex(), 1);
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_UP);
    PushKey(SDLK_UP, KMOD_NONE, 1);
    PushKey(SDLK_DOWN, KMOD_LSHIFT);
    PushKey(SDLK_l, KMOD_LALT);  // no title starts with L: nothing, not the lock
    m = Drain();
    EXPECT_EQ(Commands(m), (std::vector<int>{commands::kReferenceStep + 5, commands::kReferenceStep + 5,
                                             commands::kReferenceStep + 1}));
    for (const auto& message : m) EXPECT_TRUE(message.fromKey);
    EXPECT_FALSE(window.Menu().IsOpen());
}

TEST_F(AppWindowTest, CloseIsReportedOnceThenDestroyAndQuit) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;  // SDL adds it for the last window; SIGTERM sends it alone
    SDL_PushEvent(&quit);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, WindowMessageKind::kClose);
    SDL_PushEvent(&quit);  // a later SIGTERM is a new close
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, WindowMessageKind::kClose);

    window.Destroy();
    PushButton(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_PushEvent(&quit);
    window.PostQuit(3);
    m = Drain();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].kind, WindowMessageKind::kDestroy);
    EXPECT_EQ(m[1].kind, WindowMessageKind::kQuit);
    EXPECT_EQ(m[1].exitCode, 3);
}

TEST_F(AppWindowTest, PostedMessagesComeOutInOrderHoweverManyWait) {
    std::vector<int> posted;
    for (int i = 0; i < 40; ++i) {
        WindowMessage m;
        m.kind = WindowMessageKind::kCommand;
        m.command = commands::kInputDevice + i;
        window.Post(m);
        posted.push_back(m.command);
        if (i == 5) {  // take some out midway, so the ring wraps
            WindowMessage first;
            ASSERT_TRUE(window.PollMessage(first));
            EXPECT_EQ(first.command, posted.front());
            posted.erase(posted.begin());
        }
    }
    EXPECT_EQ(Commands(Drain()), posted);
}

TEST_F(AppWindowTest, ASecondStartRaisesTheWindow) {
    ScratchDir dir;
    SingleInstance first("qx", dir.Path());
    ASSERT_EQ(first.Acquire(), SingleInstance::Result::kFirst);
    window.AttachSingleInstance(&first);
    SDL_Window* sdl = SDL_GetWindowFromID(window.WindowId());
    SDL_HideWindow(sdl);
    Drain();
    ASSERT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN, 0u);
    // The second start is another process; the window answers it while
    // it polls.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance second("qx", dir.Path());
        _exit(second.Acquire() == SingleInstance::Result::kRaised ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) Drain();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Drain();
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN, 0u);
}

}  // namespace
}  // namespace qx
