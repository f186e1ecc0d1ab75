// The in-window message box: layout, drawing and its modal event loop.
#include "host/window_box.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/exit_signals.h"
#include "host/sdl_screen.h"
#include "host/ttf_text.h"

namespace qx {
namespace {

constexpr uint16_t kPanel = 0xDEFB;      // light grey
constexpr uint16_t kBorder = 0x0000;
constexpr uint16_t kCaptionBar = 0x1118;  // dark blue
constexpr uint16_t kCaptionText = 0xFFFF;
constexpr uint16_t kBodyText = 0x0000;
constexpr uint16_t kButtonFace = 0xF79E;
constexpr int kMargin = 8;       // between the picture's edge and the panel
constexpr int kPadding = 8;      // inside the panel
constexpr int kLineGap = 2;      // between lines of the body
constexpr int kButtonMinWidth = 64;

struct Layout {
    SDL_Rect panel{};
    SDL_Rect caption{};
    SDL_Rect button{};
    int bodyTop = 0;
    int lineHeight = 0;
    std::vector<std::string> lines;
};

void Fill(const SurfaceView& s, const SDL_Rect& r, uint16_t colour) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, s.height); ++y) {
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, s.width); ++x) {
            s.pixels[static_cast<size_t>(y) * s.width + x] = colour;
        }
    }
}

void Frame(const SurfaceView& s, const SDL_Rect& r, uint16_t colour) {
    Fill(s, SDL_Rect{r.x, r.y, r.w, 1}, colour);
    Fill(s, SDL_Rect{r.x, r.y + r.h - 1, r.w, 1}, colour);
    Fill(s, SDL_Rect{r.x, r.y, 1, r.h}, colour);
    Fill(s, SDL_Rect{r.x + r.w - 1, r.y, 1, r.h}, colour);
}

bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The box for a picture of width x height; false when the text does not fit.
bool Lay(const TtfText& text, int width, int height, const char* body, const char* button, Layout& out) {
    out.lineHeight = text.LineHeight(TextFont::kDefault);
    if (out.lineHeight <= 0) return false;
    const int panelW = width - 2 * kMargin;
    out.lines = WrapText(text, body, panelW - 2 * kPadding);
    const int captionH = out.lineHeight + 6;
    const int buttonH = out.lineHeight + 8;
    const int bodyH = static_cast<int>(out.lines.size()) * (out.lineHeight + kLineGap);
    const int panelH = captionH + kPadding + bodyH + kPadding + buttonH + kPadding;
    if (panelH > height - 2 * kMargin) return false;
    out.panel = SDL_Rect{kMargin, (height - panelH) / 2, panelW, panelH};
    out.caption = SDL_Rect{out.panel.x, out.panel.y, panelW, captionH};
    out.bodyTop = out.panel.y + captionH + kPadding;
    const int labelW = text.WidthUtf8(TextFont::kDefault, button, static_cast<int>(std::strlen(button)));
    const int buttonW = std::max(kButtonMinWidth, labelW + 2 * kPadding);
    out.button = SDL_Rect{out.panel.x + (panelW - buttonW) / 2, out.panel.y + panelH - kPadding - buttonH,
                          buttonW, buttonH};
    return true;
}

void Paint(const TtfText& text, const SurfaceView& s, const std::vector<uint16_t>& picture, const Layout& l,
           const char* caption, const char* button, bool pressed) {
    // The picture behind, at half brightness.
    for (size_t i = 0; i < picture.size(); ++i) s.pixels[i] = static_cast<uint16_t>((picture[i] >> 1) & 0x7BEF);
    Fill(s, l.panel, kPanel);
    Fill(s, l.caption, kCaptionBar);
    Frame(s, l.panel, kBorder);
    TextStyle style;
    style.font = TextFont::kDefault;
    style.opaque = false;
    style.colour = kCaptionText;
    const int left = l.panel.x + kPadding, right = l.panel.x + l.panel.w - kPadding;
    text.DrawUtf8(s, caption, static_cast<int>(std::strlen(caption)), left, right,
                  l.caption.y + l.caption.h - 3, style);
    style.colour = kBodyText;
    int bottom = l.bodyTop + l.lineHeight;
    for (const std::string& line : l.lines) {
        text.DrawUtf8(s, line.c_str(), static_cast<int>(line.size()), left, right, bottom, style);
        bottom += l.lineHeight + kLineGap;
    }
    Fill(s, l.button, pressed ? kPanel : kButtonFace);
    Frame(s, l.button, kBorder);
    const int labelW = text.WidthUtf8(TextFont::kDefault, button, static_cast<int>(std::strlen(button)));
    const int labelLeft = l.button.x + (l.button.w - labelW) / 2;
    text.DrawUtf8(s, button, static_cast<int>(std::strlen(button)), labelLeft, labelLeft + labelW,
                  l.button.y + (l.button.h + l.lineHeight) / 2, style);
}

}  // namespace

std::vector<std::string> WrapText(const TtfText& text, const char* body, int width) {
    std::vector<std::string> lines;
    const auto fits = [&](const std::string& s) {
        return text.WidthUtf8(TextFont::kDefault, s.c_str(), static_cast<int>(s.size())) <= width;
    };
    const std::string all = body != nullptr ? body : "";
    size_t start = 0;
    for (;;) {
        const size_t end = all.find('\n', start);
        const std::string paragraph = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t at = 0;
        bool any = false;
        while (at < paragraph.size()) {
            const size_t space = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            at = space == std::string::npos ? paragraph.size() : space + 1;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.empty()) {
                lines.push_back(line);
                any = true;
                line.clear();
            }
            // A word wider than the line: cut it where it must be (not
            // inside a UTF-8 sequence).
            while (!fits(word)) {
                size_t cut = word.size() - 1;
                while (cut > 1 && (!fits(word.substr(0, cut)) || (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)) {
                    --cut;
                }
                lines.push_back(word.substr(0, cut));
                any = true;
                word = word.substr(cut);
            }
            line = word;
        }
        if (!line.empty() || !any) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool ShowWindowBox(SdlScreen& screen, const TtfText& text, const char* caption, const char* body,
                   const char* button) {
    if (!screen.IsOpen() || !text.IsOpen(TextFont::kDefault)) return false;
    // A box in a window nobody sees would wait unseen: the host's own box
    // comes up on its own.
    if ((SDL_GetWindowFlags(screen.Window()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return false;
    if (caption == nullptr) caption = "";
    if (button == nullptr) button = "OK";
    const int width = screen.PictureWidth(), height = screen.PictureHeight();
    Layout layout;
    if (!Lay(text, width, height, body, button, layout)) return false;
    const std::vector<uint16_t> picture = screen.Picture();
    std::vector<uint16_t> pixels(picture.size());
    const SurfaceView view{pixels.data(), width, height};
    bool pressed = false;
    const auto show = [&] {
        Paint(text, view, picture, layout, caption, button, pressed);
        screen.Show(view, 0, 0, width, height);
    };
    show();
    std::vector<SDL_Event> putBack;
    const Uint32 window = SDL_GetWindowID(screen.Window());
    bool done = false;
    while (!done && ExitSignal() == 0) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
        int x = 0, y = 0;
        switch (e.type) {
        case SDL_QUIT: {
            // SDL does not queue a quit again once it has been taken: it
            // goes back as the window's close, which the application treats
            // the same way.
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.windowID = window;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            putBack.push_back(close);
            done = true;
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.windowID != window) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                screen.Redraw();
            }
            putBack.push_back(e);
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_ESCAPE:
            case SDLK_SPACE:
                done = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            screen.ToClient(e.button.x, e.button.y, x, y);
            pressed = Inside(layout.button, x, y);
            if (pressed) show();
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pressed) break;
            screen.ToClient(e.button.x, e.button.y, x, y);
            pressed = false;
            done = Inside(layout.button, x, y);
            if (!done) show();
            break;
        default:
            break;  // other input belongs to the box while it is up
        }
    }
    // The picture as it was; the application's next picture follows.
    std::vector<uint16_t> restore = picture;
    screen.Show(SurfaceView{restore.data(), width, height}, 0, 0, width, height);
    for (SDL_Event& e : putBack) SDL_PushEvent(&e);
    return true;
}

}  // namespace qx
