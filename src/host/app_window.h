// The tuner's main window: picture, host-drawn menu bar, and SDL events as window messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "host/menu_bar.h"
#include "host/window_message.h"
#include "render/display_host.h"

namespace qx {

class SdlScreen;
class SdlDisplayHost;
class SingleInstance;
struct MenuTextures;

// One SDL window titled "Quillorax" whose client is the picture
// (kPictureWidth x kPictureHeight) over the MenuBar::kHeight rows of the
// menu bar: 240 x 294. Opened at a whole-number scale (0: the largest that
// fits comfortably, at least 2; never larger than fits the screen); any
// size after that, maximised or full screen (F11), fills the window with
// its shape kept and hard pixel edges (SdlScreen). Host() is the DisplayHost for the Display: its screen copies land
// in the window and are presented with the menu bar on top.
//
// PollMessage never blocks: it hands out the messages queued by the window
// itself (create, destroy, quit, commands of the menu bar) and then
// translates pending SDL events:
//   - activate 1 when the window is shown or restored, 0 when it is
//     minimised or hidden; keyboard focus does not count, and a state is
//     reported only when it changes;
//   - paint (the whole picture) on expose and on resize;
//   - command from the menu bar's items and buttons, and the accelerators
//     of kAccelerators (Ctrl+A About, Ctrl+Q Quit, F1 Manual, Space the
//     pause button, which flips its checked look as a click does, L the
//     note lock, S and T the views, F11 full screen, Up and Down the
//     reference, Ctrl+Shift and a letter the diagnostics), marked fromKey;
//     key repeat is ignored but for the reference's steps. The menu bar's
//     own keys (F10, Alt and a title's letter, and while a drop-up is open
//     the arrows, Enter and Escape) go to MenuBar::Key and Mnemonic first;
//   - the full-screen command (F11, or a menu item or Post with it) is the
//     window's own: it switches full screen and is not handed out;
//   - tap for a left-button press or a touch inside the picture, in
//     picture coordinates whatever the window's size, marked when Shift or Ctrl is held (the lock); presses in the letterbox, in the menu bar or
//     while a drop-up is open are not taps;
//   - close for the window manager's close button, for SDL_QUIT and for an
//     ending signal (ExitSignal: SIGTERM, SIGINT, SIGHUP, SIGQUIT); repeated
//     closes are reported once.
// After Destroy, only the destroy and quit messages are still reported.
//
// When a SingleInstance is attached, PollMessage also takes its raise
// requests and raises the window (no message).
//
// Cost of PollMessage: SDL's event pump; the menu bar is repainted into its
// textures only when it changed. Not thread-safe: the user-interface thread
// owns it.
class AppWindow {
public:
    AppWindow();
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Opens the window at `scale` (0: default fit) and queues create,
    // activate 1 and a paint of the whole picture. Also makes it the owner
    // of message boxes. Ok, or kErrNoGraphics when SDL cannot give a
    // window, renderer or texture (then nothing stays open, and the message
    // gives the reason, SDL's included, for the caller's one line). Opening
    // an open window is Ok.
    Status Open(int scale);
    // Closes everything at once, with no message. Safe when not open.
    void Close();
    bool IsOpen() const;
    // Open and not yet destroyed: the user can see it.
    bool Shown() const { return IsOpen() && !destroyed_; }

    // The picture area the Display draws into (the client minus the bar).
    int PictureWidth() const;
    int PictureHeight() const;

    // The presenter's host: text with real fonts, copies into the window.
    DisplayHost* Host();

    bool PollMessage(WindowMessage& message);
    // Sleeps until PollMessage has something to hand out (a queued message or
    // an SDL event) or `ms` milliseconds have passed; takes nothing. Returns
    // at once when a message is queued. SDL waits on the display connection,
    // so the sleep costs no wake-ups of its own.
    void WaitMessage(int ms);
    // Queues the quit message with `exitCode`.
    void PostQuit(int exitCode);
    // Queues any message, e.g. a command to be handled on the next poll.
    void Post(const WindowMessage& message);
    // The default handling of close: hides the window and queues destroy.
    // The SDL window itself lives until Close, so late screen copies are
    // harmless.
    void Destroy();

    // The checked look of the toolbar button (and any menu item) with that
    // command, e.g. SetChecked(101, false) when a tap unfreezes the picture.
    void SetChecked(int command, bool on);
    bool Checked(int command) const;

    // Text input for a text field: while on, typed text arrives as kText
    // messages and Enter, Escape, Backspace and Tab as kTextKey (key repeat
    // included, so a held Backspace keeps deleting); the accelerators are
    // off, except while a drop-up is open. Off at start.
    void SetTextInput(bool on);
    bool TextInput() const { return textInput_; }

    // Brings the window forward: restored if minimised, shown, raised.
    void Raise();
    // Full screen on the desktop's resolution, or back to the window.
    void ToggleFullScreen();
    bool FullScreen() const;
    // The whole-number scale it was opened at (a --scale too large for the
    // screen comes out smaller), and SDL's name of its renderer.
    int Scale() const;
    const char* RendererName() const;
    // SDL's id of the window (0 when closed), e.g. for events a test sends.
    unsigned WindowId() const;

    // Raise requests of later starts are taken from `instance` on every
    // poll (not owned; null detaches).
    void AttachSingleInstance(SingleInstance* instance) { instance_ = instance; }

    // The menu bar, to add drop-ups or a level meter. Call RepaintMenuBar
    // after changing it: it is painted again and presented at once.
    // InvalidateMenuBar only marks it, so the next picture the Display
    // presents carries it (for a level meter that changes every tick). When
    // no picture has carried it after kMenuBarLatencyMs (the picture is
    // frozen or unchanged), PollMessage presents the bar itself.
    MenuBar& Menu() { return menu_; }
    void RepaintMenuBar();
    void InvalidateMenuBar();
    static constexpr uint32_t kMenuBarLatencyMs = 150;

private:
    bool TranslateEvent(const void* event, WindowMessage& message);
    bool TextKey(int sdlKey, WindowMessage& message);
    void Apply(const MenuResult& result);
    void PaintMenu();
    void QueueActivate(int state);
    void Queue(const WindowMessage& message);
    bool Dequeue(WindowMessage& message);

    std::unique_ptr<SdlScreen> screen_;
    std::unique_ptr<SdlDisplayHost> host_;
    std::unique_ptr<MenuTextures> textures_;
    MenuBar menu_;
    // Messages waiting for PollMessage, first in first out: a ring that
    // grows only when full, so polling allocates nothing in steady state.
    std::vector<WindowMessage> queue_;
    size_t queueHead_ = 0;
    size_t queueCount_ = 0;
    SingleInstance* instance_ = nullptr;
    int activeState_ = 1;     // last activate state reported
    bool destroyed_ = false;  // Destroy was called
    bool closeSent_ = false;  // a close went out and the window still exists
    bool signalClosed_ = false;  // the close for an ending signal went out
    bool menuDirty_ = true;   // the menu textures must be painted again
    bool textInput_ = false;  // SetTextInput
    uint32_t dirtySinceMs_ = 0;  // tick count when InvalidateMenuBar marked a clean bar
};

}  // namespace qx
