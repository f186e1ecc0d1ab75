// The tuner's window: the RGB565 picture in a 32-bit streaming texture, a menu-bar band below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "render/display_host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace qx {

// One SDL window whose logical client is the picture plus a kMenuBarHeight
// band under it (240 x 268 + 26 = 240 x 294 for the tuner). The window is
// resizable; the client is scaled by whole numbers with letterboxing, so
// pixels stay square and sharp. Show() copies a rectangle of the presenter's
// RGB565 surface into the texture and presents the frame, with the menu bar
// painted by the painter the application sets (nothing is painted there
// without one). The texture is XRGB8888 at the window's whole-number scale,
// each picture pixel widened and repeated into its block here, once per
// updated pixel: SDL's scaling blit would otherwise convert and scale every
// pixel again on each present (its nearest-neighbour loop was a fifth of
// the live tuner's CPU at scale 2), where a texture at the window's own
// scale is copied row by row. After a resize to another scale the next
// Show() makes a texture at the new scale.
//
// With SDL's software renderer, the frame it draws into is the window's own
// framebuffer, which keeps its pixels from one present to the next: Show()
// then copies only its rectangle into the frame, and RedrawMenuBar() only
// the band, instead of clearing and copying the whole picture. Any other
// renderer, and the first frame, get the whole picture each time, as
// Redraw() does.
//
// Cost per Show(): the rectangle widened and repeated into the locked
// texture (a few operations per window pixel), its rows copied into the
// frame, the menu-bar band, and one present.
// Events are not read here: the application owns the event loop. Opens and
// closes SDL's video subsystem itself, so it can be used with or without a
// prior SDL_Init. Not thread-safe: the user-interface thread owns it.
class SdlScreen {
public:
    static constexpr int kMenuBarHeight = 26;
    // Paints the band (and any drop-up over the picture) into the frame.
    // `pictureOnly`: the frame still holds the band as last painted and only
    // picture rows were drawn since, so a painter whose band and drop-ups
    // have not changed, and that has no drop-up over the picture, may skip.
    using MenuBarPainter = std::function<void(SDL_Renderer*, const SDL_Rect& band, bool pictureOnly)>;

    SdlScreen() = default;
    ~SdlScreen() { Close(); }
    SdlScreen(const SdlScreen&) = delete;
    SdlScreen& operator=(const SdlScreen&) = delete;

    // Opens the window for a picture of width x height at a whole-number
    // `scale`; 0 picks the largest that fits comfortably on the display, at
    // least 2. Ok, or kErrNoGraphics when the window, renderer or texture
    // cannot be created (then nothing stays open and the message says why,
    // in a few words with SDL's reason; nothing is written anywhere).
    // Opening an open screen is Ok.
    Status Open(const char* title, int width, int height, int scale);
    void Close();
    bool IsOpen() const { return texture_ != nullptr; }

    // Copies the surface rectangle (clipped to the picture) into the
    // texture, widened to 32 bits, and presents; an empty rectangle presents nothing.
    void Show(const SurfaceView& surface, int x, int y, int w, int h);
    // Presents the last picture again whole, e.g. on expose, after a resize
    // or after a drop-up of the menu bar closed.
    void Redraw();
    // Presents the menu-bar band again (e.g. a level meter); the picture
    // too when the renderer does not keep its frame.
    void RedrawMenuBar();
    void SetMenuBarPainter(MenuBarPainter painter) { painter_ = std::move(painter); }

    // A streaming texture of width x height for RGB565 pictures (32 bits
    // inside, see above), and the copy of a rectangle of RGB565 pixels into
    // it, each pixel as a scale x scale block: `rect` is in picture pixels,
    // `first` is its top-left pixel, `stride` the source's row length in
    // pixels. The scaled rectangle must lie inside the texture.
    static SDL_Texture* CreatePictureTexture(SDL_Renderer* renderer, int width, int height);
    static void Upload(SDL_Texture* texture, const SDL_Rect& rect, const uint16_t* first,
                       int stride, int scale);

    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }

    // The whole-number scale chosen for a usable display area of
    // usableW x usableH: the largest at which the client fills at most 85 %
    // of the height and 90 % of the width, but at least 2.
    static int FitScale(int usableW, int usableH, int clientW, int clientH);

    // Textures are kept at most this many times the picture's size (16 MB
    // at 8); a larger window has the texture scaled by SDL.
    static constexpr int kMaxTextureScale = 8;

private:
    void PresentWithBar(bool pictureOnly);
    int OutputScale() const;  // the renderer's whole-number scale, 1 to kMaxTextureScale

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    MenuBarPainter painter_;
    int width_ = 0;
    int height_ = 0;
    int textureScale_ = 1;     // the texture holds the picture at this scale
    bool videoStarted_ = false;
    bool keepsFrame_ = false;  // the software renderer: the frame survives a present
    bool framed_ = false;      // a whole picture has been drawn into the frame
};

}  // namespace qx
