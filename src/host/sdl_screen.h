// The tuner's window: the RGB565 picture in a 32-bit streaming texture, a menu-bar band below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "render/display_host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace qx {

// One SDL window whose client is the picture plus a kMenuBarHeight band
// under it (240 x 268 + 26 = 240 x 294 for the tuner), in "client" pixels.
// The window is resizable and may be maximised or made full screen: the
// client fills it with its shape kept, as large as it fits, centred. At a
// whole-number size each picture pixel is a square block; between two
// whole numbers the blocks are one pixel wider or taller here and there
// (the nearest picture pixel of each window pixel: the look of the largest
// whole-number scale followed by a sharp final step, never a blur). The
// black margin beside the client is the window's other shape, plus at
// most one pixel of rounding.
//
// Show() copies a rectangle of the presenter's RGB565 surface into the
// texture and presents the frame, with the menu bar painted by the painter
// the application sets (nothing is painted there without one). The texture
// holds the picture at the window's own size, XRGB8888: each updated
// picture pixel is widened once and written to every window pixel it
// covers, so presenting is a plain row copy; SDL's scaling blit would
// otherwise convert and scale every pixel again on each present (its
// nearest-neighbour loop was a fifth of the live tuner's CPU at scale 2).
// A copy of the picture is kept, so that a resize draws it at the new size
// at once.
//
// With SDL's software renderer, the frame it draws into is the window's own
// framebuffer, which keeps its pixels from one present to the next: Show()
// then copies only its rectangle into the frame, and RedrawMenuBar() only
// the band, instead of clearing and copying the whole picture. Any other
// renderer, and the first frame after a resize, get the whole picture each
// time, as Redraw() does.
//
// The renderer is SDL's software one unless SDL_RENDER_DRIVER (or SDL's
// render-driver hint) names another: for this small picture it draws the
// same pixels as an accelerated one at a fraction of the cost where the
// "accelerated" one is OpenGL in software (no GPU driver: virtual machines,
// remote desktops), and no more where a GPU does the work. It is chosen
// once, at Open, and RendererName() says which.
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
    // least 2. A scale whose window would not fit the display's usable area
    // is reduced to the largest that does (at least 1); Scale() says what
    // was used. Ok, or kErrNoGraphics when the window, renderer or texture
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

    // Full screen (the desktop's resolution, no decorations) or the window
    // as it was before. True when SDL did it.
    bool SetFullScreen(bool on);
    bool FullScreen() const;

    // Where a rectangle of the client lies in the window, in window pixels
    // (for a drop-up drawn over the picture), and which client pixel a
    // window pixel shows: outside the client the result lies outside
    // 0..width-1 x 0..height-1 of the client (negative, or past its end).
    SDL_Rect ToWindow(int x, int y, int w, int h) const;
    void ToClient(int windowX, int windowY, int& clientX, int& clientY) const;

    // A streaming texture of width x height for RGB565 pictures (32 bits
    // inside, see above), and the copy of a rectangle of RGB565 pixels into
    // it, each pixel as a scale x scale block (for the menu's own textures,
    // which SDL stretches into their place): `rect` is in picture pixels,
    // `first` is its top-left pixel, `stride` the source's row length in
    // pixels. The scaled rectangle must lie inside the texture.
    static SDL_Texture* CreatePictureTexture(SDL_Renderer* renderer, int width, int height);
    static void Upload(SDL_Texture* texture, const SDL_Rect& rect, const uint16_t* first,
                       int stride, int scale);

    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }
    // The picture last shown, PictureWidth() x PictureHeight() pixels.
    const std::vector<uint16_t>& Picture() const { return picture_; }
    // The whole-number scale the window was opened at.
    int Scale() const { return scale_; }
    // SDL's name of the renderer in use ("software", "opengl", ...).
    const char* RendererName() const;
    // The client's place in the window, in window pixels.
    SDL_Rect ClientRect() const;

    // The whole-number scale chosen for a usable display area of
    // usableW x usableH: the largest at which the client fills at most 85 %
    // of the height and 90 % of the width, but at least 2.
    static int FitScale(int usableW, int usableH, int clientW, int clientH);
    // The largest whole-number scale at which the client fits in
    // usableW x usableH at all (at least 1).
    static int LargestScale(int usableW, int usableH, int clientW, int clientH);

    // The texture is kept at most this many times the picture's size in
    // each direction (16 MB at 8); a larger window has it stretched by SDL.
    static constexpr int kMaxTextureScale = 8;

private:
    void PresentWithBar(bool pictureOnly);
    // Follows the window's size: a new place for the client and, when its
    // size changed, a texture at that size with the whole picture in it.
    // True when it made a new layout (and uploaded the whole picture).
    bool Relayout();
    // The picture rectangle (in picture pixels) into the texture.
    void UploadPicture(int x0, int y0, int x1, int y1);
    // The window column or row where client column x / row y begins,
    // relative to the client's corner: the first window pixel whose nearest
    // client pixel is x (or y).
    int EdgeX(int x) const { return Ceil(x, clientW_, clientW0_); }
    int EdgeY(int y) const { return Ceil(y, clientH_, clientH0_); }
    // The texture column or row where picture column x / row y begins.
    int TextureX(int x) const { return Ceil(x, textureNumX_, textureDenX_); }
    int TextureY(int y) const { return Ceil(y, textureNumY_, textureDenY_); }
    static int Ceil(int v, int num, int den) {
        return static_cast<int>((static_cast<long long>(v) * num + den - 1) / den);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    MenuBarPainter painter_;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 0;            // the whole-number scale of Open
    int clientW0_ = 1;         // the client in client pixels: width_ x (height_ + band)
    int clientH0_ = 1;
    int outputW_ = -1;         // the window's size the layout was made for
    int outputH_ = -1;
    int originX_ = 0;          // the client's corner in the window
    int originY_ = 0;
    int clientW_ = 1;          // the client's size in the window
    int clientH_ = 1;
    int textureW_ = 0;         // the texture: the picture at (at most) the window's size
    int textureH_ = 0;
    // Texture pixels per picture pixel, as fractions: the window's own
    // (clientW_ / clientW0_) unless that is over kMaxTextureScale, and then
    // kMaxTextureScale, which SDL stretches (`stretched_`).
    int textureNumX_ = 1, textureDenX_ = 1, textureNumY_ = 1, textureDenY_ = 1;
    bool stretched_ = false;
    std::vector<uint16_t> picture_;  // the last picture shown, width_ x height_
    std::vector<int> sourceColumn_;  // texture column -> picture column
    std::vector<int> rowStart_;      // picture row -> its first texture row (height_ + 1 entries)
    bool videoStarted_ = false;
    bool keepsFrame_ = false;  // the software renderer: the frame survives a present
    bool framed_ = false;      // a whole picture has been drawn into the frame
};

}  // namespace qx
