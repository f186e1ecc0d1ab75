// The main window: SDL screen and menu textures, and SDL events turned into window messages.
#include "host/app_window.h"

#include <cstdio>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/tick_count.h"
#include "host/exit_signals.h"
#include "host/host_message_box.h"
#include "host/sdl_display_host.h"
#include "host/sdl_screen.h"
#include "host/window_box.h"
#include "os/single_instance.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "resources/icon_art.h"

namespace qx {

static_assert(MenuBar::kHeight == SdlScreen::kMenuBarHeight, "one band for the menu bar");

// The menu bar's own pictures: the bar, and the open drop-up's panel, each
// painted in RGB565 from the MenuBar when it changed and kept in a picture
// texture of the screen (32 bits, so presenting converts nothing).
struct MenuTextures {
    SDL_Texture* bar = nullptr;
    SDL_Texture* panel = nullptr;
    std::vector<uint16_t> barPixels;
    std::vector<uint16_t> panelPixels;

    ~MenuTextures() {
        if (bar != nullptr) SDL_DestroyTexture(bar);
        if (panel != nullptr) SDL_DestroyTexture(panel);
    }
};

namespace {

WindowMessage Message(WindowMessageKind kind) {
    WindowMessage m;
    m.kind = kind;
    return m;
}

// The application icon, compiled in so that no file is needed at run time;
// a window manager that shows none simply ignores it.
void SetWindowIcon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon_art::kRgba), icon_art::kSize, icon_art::kSize, 32,
        icon_art::kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The SDL key of each accelerator key; false for any other key.
bool AcceleratorKeyOf(SDL_Keycode key, AcceleratorKey& out) {
    switch (key) {
        case SDLK_a: out = AcceleratorKey::kA; return true;
        case SDLK_d: out = AcceleratorKey::kD; return true;
        case SDLK_l: out = AcceleratorKey::kL; return true;
        case SDLK_n: out = AcceleratorKey::kN; return true;
        case SDLK_p: out = AcceleratorKey::kP; return true;
        case SDLK_q: out = AcceleratorKey::kQ; return true;
        case SDLK_r: out = AcceleratorKey::kR; return true;
        case SDLK_s: out = AcceleratorKey::kS; return true;
        case SDLK_t: out = AcceleratorKey::kT; return true;
        case SDLK_SPACE: out = AcceleratorKey::kSpace; return true;
        case SDLK_F1: out = AcceleratorKey::kF1; return true;
        case SDLK_F10: out = AcceleratorKey::kF10; return true;
        case SDLK_F11: out = AcceleratorKey::kF11; return true;
        case SDLK_UP: out = AcceleratorKey::kUp; return true;
        case SDLK_DOWN: out = AcceleratorKey::kDown; return true;
        case SDLK_LEFT: out = AcceleratorKey::kLeft; return true;
        case SDLK_RIGHT: out = AcceleratorKey::kRight; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = AcceleratorKey::kEnter; return true;
        case SDLK_ESCAPE: out = AcceleratorKey::kEscape; return true;
        default: return false;
    }
}

WindowMessage CommandMessage(int command) {
    WindowMessage m = Message(WindowMessageKind::kCommand);
    m.command = command;
    return m;
}

}  // namespace

AppWindow::AppWindow()
    : screen_(new SdlScreen), host_(new SdlDisplayHost(screen_.get())),
      menu_(kPictureWidth, kPictureHeight) {}

AppWindow::~AppWindow() { Close(); }

bool AppWindow::IsOpen() const { return screen_->IsOpen(); }
int AppWindow::PictureWidth() const { return kPictureWidth; }
int AppWindow::PictureHeight() const { return kPictureHeight; }
DisplayHost* AppWindow::Host() { return host_.get(); }

Status AppWindow::Open(int scale) {
    if (IsOpen()) return Status();
    Status screen = screen_->Open("Quillorax", kPictureWidth, kPictureHeight, scale);
    if (!screen.IsOk()) return screen;
    SetWindowIcon(screen_->Window());
    SDL_Renderer* renderer = screen_->Renderer();
    textures_.reset(new MenuTextures);
    textures_->bar = SdlScreen::CreatePictureTexture(renderer, kPictureWidth, MenuBar::kHeight);
    textures_->panel = SdlScreen::CreatePictureTexture(renderer, kPictureWidth, kPictureHeight);
    if (textures_->bar == nullptr || textures_->panel == nullptr) {
        const std::string reason = std::string("cannot create the menu bar (") + SDL_GetError() + ")";
        Close();
        return Status(kErrNoGraphics, reason);
    }
    textures_->barPixels.assign(static_cast<size_t>(kPictureWidth) * MenuBar::kHeight, 0);
    textures_->panelPixels.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);

    // The menu shares the presenter's fonts (opening them twice keeps the
    // first ones, so the Display's own Open later costs nothing).
    host_->Open();
    menu_.SetText(&host_->Text());
    menuDirty_ = true;
    screen_->SetMenuBarPainter([this](SDL_Renderer* r, const SDL_Rect& band, bool pictureOnly) {
        // The live picture is shown eleven times a second; the band, scaled
        // anew each time, only when it changed.
        if (pictureOnly && !menuDirty_ && !menu_.IsOpen()) return;
        PaintMenu();
        SDL_RenderCopy(r, textures_->bar, nullptr, &band);
        if (menu_.IsOpen()) {
            const MenuRect p = menu_.DropUpRect();
            const SDL_Rect source{0, 0, p.w, p.h};
            const SDL_Rect target = screen_->ToWindow(p.x, p.y, p.w, p.h);
            SDL_RenderCopy(r, textures_->panel, &source, &target);
        }
    });
    SetMessageBoxOwner(screen_->Window());
    SetWindowBox([](void* self, const char* caption, const char* text, const char* button) {
        AppWindow& window = *static_cast<AppWindow*>(self);
        if (window.destroyed_) return false;  // hidden: the host's box is seen
        if (window.menu_.IsOpen()) window.Apply(window.menu_.Escape());
        return ShowWindowBox(*window.screen_, window.host_->Text(), caption, text, button);
    }, this);

    // Creating the renderer hides and shows the window once; those events
    // say nothing about the user's wishes, so they are dropped, and the
    // window starts as a shown one does.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    queueCount_ = 0;
    destroyed_ = false;
    closeSent_ = false;
    activeState_ = 1;
    Queue(Message(WindowMessageKind::kCreate));
    WindowMessage activate = Message(WindowMessageKind::kActivate);
    activate.state = 1;
    Queue(activate);
    WindowMessage paint = Message(WindowMessageKind::kPaint);
    paint.w = kPictureWidth;
    paint.h = kPictureHeight;
    Queue(paint);
    screen_->Redraw();
    return Status();
}

void AppWindow::Close() {
    if (screen_->Window() != nullptr) {
        SetMessageBoxOwner(nullptr);
        SetWindowBox(nullptr, nullptr);
    }
    screen_->SetMenuBarPainter(nullptr);
    textures_.reset();  // before the renderer goes
    screen_->Close();
    menu_.SetText(nullptr);
    host_->Close();
}

void AppWindow::PostQuit(int exitCode) {
    WindowMessage m = Message(WindowMessageKind::kQuit);
    m.exitCode = exitCode;
    Queue(m);
}

void AppWindow::Post(const WindowMessage& message) {
    if (message.kind == WindowMessageKind::kCommand && message.command == commands::kFullScreen) {
        ToggleFullScreen();
        return;
    }
    Queue(message);
}

void AppWindow::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    menu_.Close();
    if (screen_->Window() != nullptr) SDL_HideWindow(screen_->Window());
    Queue(Message(WindowMessageKind::kDestroy));
}

void AppWindow::SetChecked(int command, bool on) {
    if (menu_.Checked(command) == on) return;
    menu_.SetChecked(command, on);
    RepaintMenuBar();
}

bool AppWindow::Checked(int command) const { return menu_.Checked(command); }

void AppWindow::Raise() {
    SDL_Window* window = screen_->Window();
    if (window == nullptr || destroyed_) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void AppWindow::ToggleFullScreen() {
    if (!IsOpen() || destroyed_) return;
    screen_->SetFullScreen(!screen_->FullScreen());
    // The size change comes back as an event, which draws the picture anew.
}

bool AppWindow::FullScreen() const { return screen_->FullScreen(); }
int AppWindow::Scale() const { return screen_->Scale(); }
const char* AppWindow::RendererName() const { return screen_->RendererName(); }

unsigned AppWindow::WindowId() const {
    return screen_->Window() != nullptr ? SDL_GetWindowID(screen_->Window()) : 0;
}

void AppWindow::RepaintMenuBar() {
    menuDirty_ = true;
    screen_->Redraw();
}

void AppWindow::InvalidateMenuBar() {
    if (!menuDirty_) dirtySinceMs_ = TickCount();
    menuDirty_ = true;
}

void AppWindow::PaintMenu() {
    if (!menuDirty_ || !textures_) return;
    menuDirty_ = false;
    SurfaceView bar{textures_->barPixels.data(), kPictureWidth, MenuBar::kHeight};
    menu_.PaintBar(bar);
    SdlScreen::Upload(textures_->bar, SDL_Rect{0, 0, kPictureWidth, MenuBar::kHeight},
                      bar.pixels, kPictureWidth, 1);
    if (menu_.IsOpen()) {
        const MenuRect p = menu_.DropUpRect();
        if (p.w <= 0 || p.h <= 0) return;
        SurfaceView panel{textures_->panelPixels.data(), p.w, p.h};
        menu_.PaintDropUp(panel);
        const SDL_Rect rect{0, 0, p.w, p.h};
        SdlScreen::Upload(textures_->panel, rect, panel.pixels, p.w, 1);
    }
}

void AppWindow::Apply(const MenuResult& result) {
    if (result.command == commands::kFullScreen) {
        ToggleFullScreen();
    } else if (result.command != 0) {
        Queue(CommandMessage(result.command));
    }
    if (result.repaint) RepaintMenuBar();
}

void AppWindow::Queue(const WindowMessage& message) {
    if (queueCount_ == queue_.size()) {
        std::vector<WindowMessage> larger(std::max<size_t>(16, queue_.size() * 2));
        for (size_t i = 0; i < queueCount_; ++i) {
            larger[i] = queue_[(queueHead_ + i) % queue_.size()];
        }
        queue_.swap(larger);
        queueHead_ = 0;
    }
    queue_[(queueHead_ + queueCount_) % queue_.size()] = message;
    ++queueCount_;
}

bool AppWindow::Dequeue(WindowMessage& message) {
    if (queueCount_ == 0) return false;
    message = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % queue_.size();
    --queueCount_;
    return true;
}

void AppWindow::QueueActivate(int state) {
    if (state == activeState_) return;
    activeState_ = state;
    WindowMessage m = Message(WindowMessageKind::kActivate);
    m.state = state;
    Queue(m);
}

bool AppWindow::PollMessage(WindowMessage& message) {
    for (;;) {
        if (Dequeue(message)) return true;
        // An ending signal closes the window as its close button would.
        if (!signalClosed_ && !destroyed_ && ExitSignal() != 0) {
            signalClosed_ = true;
            closeSent_ = true;
            message = Message(WindowMessageKind::kClose);
            return true;
        }
        SDL_Event event;
        if (!IsOpen() || SDL_PollEvent(&event) == 0) break;
        if (TranslateEvent(&event, message)) return true;
    }
    // All caught up: a close and its SDL_QUIT twin come in one batch, so a
    // close in a later batch is a new one.
    closeSent_ = false;
    if (instance_ != nullptr && instance_->PollRaise()) Raise();
    if (menuDirty_ && textures_ && IsOpen() && TickCount() - dirtySinceMs_ >= kMenuBarLatencyMs) {
        screen_->RedrawMenuBar();
    }
    return false;
}

void AppWindow::WaitMessage(int ms) {
    if (queueCount_ > 0) return;
    if (!IsOpen()) {
        SDL_Delay(static_cast<Uint32>(std::max(ms, 0)));
        return;
    }
    SDL_WaitEventTimeout(nullptr, ms);
}

// Translates one SDL event; true when it became `message` at once (others
// may have been queued instead).
bool AppWindow::TranslateEvent(const void* raw, WindowMessage& message) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    const bool close = event.type == SDL_QUIT ||
                       (event.type == SDL_WINDOWEVENT && event.window.windowID == WindowId() &&
                        event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (destroyed_) return false;
    if (close) {
        if (closeSent_) return false;
        closeSent_ = true;
        message = Message(WindowMessageKind::kClose);
        return true;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != WindowId()) return false;  // not ours
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            QueueActivate(1);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            QueueActivate(0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The texture still holds the last picture: show it at once,
            // and let the application draw what it wants on top.
            screen_->Redraw();
            WindowMessage paint = Message(WindowMessageKind::kPaint);
            paint.w = kPictureWidth;
            paint.h = kPictureHeight;
            Queue(paint);
            break;
        }
        default:
            break;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        int x = 0, y = 0;
        screen_->ToClient(event.button.x, event.button.y, x, y);
        const MenuResult r = menu_.Press(x, y);
        Apply(r);
        // Presses outside the client (the margin beside it) come out of
        // range: they are nobody's.
        if (r.consumed || x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight) {
            return false;
        }
        message = Message(WindowMessageKind::kTap);
        message.x = x;
        message.y = y;
        message.lockModifier = (SDL_GetModState() & (KMOD_SHIFT | KMOD_CTRL)) != 0;
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        int x = 0, y = 0;
        screen_->ToClient(event.button.x, event.button.y, x, y);
        Apply(menu_.Release(x, y));
        return false;
    }
    case SDL_MOUSEMOTION: {
        if (!menu_.IsOpen()) return false;
        int x = 0, y = 0;
        screen_->ToClient(event.motion.x, event.motion.y, x, y);
        Apply(menu_.Motion(x, y));
        return false;
    }
    case SDL_MOUSEWHEEL: {
        // A long drop-up scrolls under the wheel: up shows earlier items.
        const int y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (menu_.IsOpen() && y != 0) Apply(menu_.Scroll(y > 0 ? -1 : 1));
        return false;
    }
    case SDL_TEXTINPUT:
        if (!textInput_) return false;
        message = Message(WindowMessageKind::kText);
        std::snprintf(message.text, sizeof message.text, "%s", event.text.text);
        return true;
    case SDL_KEYDOWN: {
        if (textInput_ && !menu_.IsOpen()) return TextKey(event.key.keysym.sym, message);
        const SDL_Keycode key = event.key.keysym.sym;
        const bool repeat = event.key.repeat != 0;
        const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
        const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // Alt and a letter belong to the menu bar's titles.
        if (alt && !ctrl && key >= SDLK_a && key <= SDLK_z) {
            if (!repeat) Apply(menu_.Mnemonic(static_cast<char>(key)));
            return false;
        }
        AcceleratorKey accelerator{};
        const bool known = AcceleratorKeyOf(key, accelerator);
        MenuKey action{};
        if (known && MenuKeyOf(accelerator, menu_.IsOpen(), &action)) {
            // The arrows repeat while held; opening, choosing and closing do not.
            const bool moves = action == MenuKey::kUp || action == MenuKey::kDown ||
                               action == MenuKey::kLeft || action == MenuKey::kRight;
            if (!repeat || moves) Apply(menu_.Key(action));
            return false;
        }
        const int command = known ? AcceleratorCommand(accelerator, ctrl, shift) : 0;
        if (command == 0 || (repeat && !AcceleratorRepeats(command))) return false;
        if (menu_.IsOpen()) Apply(menu_.Escape());
        if (command == commands::kFullScreen) {
            ToggleFullScreen();
            return false;
        }
        // Space works the pause button as a click would: its look flips too.
        if (command == commands::kPause) SetChecked(command, !Checked(command));
        message = CommandMessage(command);
        message.fromKey = true;
        return true;
    }
    default:
        return false;
    }
}

void AppWindow::SetTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool AppWindow::TextKey(int sdlKey, WindowMessage& message) {
    TextEditKey key;
    switch (sdlKey) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = TextEditKey::kEnter; break;
        case SDLK_ESCAPE: key = TextEditKey::kEscape; break;
        case SDLK_BACKSPACE: key = TextEditKey::kBackspace; break;
        case SDLK_TAB: key = TextEditKey::kTab; break;
        default: return false;  // letters arrive as text; no accelerator while typing
    }
    message = Message(WindowMessageKind::kTextKey);
    message.textKey = key;
    return true;
}

}  // namespace qx
