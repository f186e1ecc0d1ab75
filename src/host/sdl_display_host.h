// The presenter's host on Linux: SDL2_ttf text and, when there is one, the SDL window.
#pragma once

#include "host/sdl_screen.h"
#include "host/ttf_text.h"
#include "render/display_host.h"

namespace qx {

// Joins the two platform pieces the Display needs. Text works with no window
// (the fonts need no video driver); screen copies go to `screen` when one is
// set and open, and are dropped otherwise. The screen is not owned: the
// application keeps it alive as long as the Display can call.
class SdlDisplayHost : public DisplayHost {
public:
    explicit SdlDisplayHost(SdlScreen* screen = nullptr) : screen_(screen) {}

    void SetScreen(SdlScreen* screen) { screen_ = screen; }

    // Opens the fonts. A face that is missing is said once on stderr for
    // this host, however often it is opened (the window's menu bar and the
    // presenter both open it).
    void Open() override;
    void Close() override { text_.Close(); }
    void ShowRect(const SurfaceView& surface, int x, int y, int w, int h) override {
        if (screen_ != nullptr) screen_->Show(surface, x, y, w, h);
    }
    void DrawText(const SurfaceView& surface, const char* text, int length, int left, int right,
                  int bottom, const TextStyle& style) override {
        text_.Draw(surface, text, length, left, right, bottom, style);
    }

    const TtfText& Text() const { return text_; }

private:
    TtfText text_;
    SdlScreen* screen_;
    bool textFailureSaid_ = false;
};

}  // namespace qx
