// SDL window, renderer and 32-bit streaming texture behind the presenter.
#include "host/sdl_screen.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace qx {

namespace {

// One RGB565 pixel as XRGB8888, each channel widened by repeating its top
// bits, so white stays white and a read back as RGB565 gives the pixel again.
inline uint32_t Widen565(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// SDL on X11 would otherwise hand the software renderer's frame to OpenGL
// through a texture, which loads a software GL driver where there is no GPU
// (tens of megabytes and a few per cent of a core for a 240 x 294 picture).
// The window's own framebuffer is cheaper. The hint only concerns the
// software renderer (so SDL_RENDER_DRIVER=software is the very case it is
// for); a user who set SDL_FRAMEBUFFER_ACCELERATION keeps that choice.
void PreferPlainFramebuffer() {
    if (SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr) return;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Starts SDL's video. A driver named in SDL_VIDEODRIVER is the user's (or a
// test's) choice; otherwise only drivers that show a window are tried, so
// that without a display the program says so instead of running on an
// invisible offscreen surface for ever.
bool StartVideo() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (const char* driver : {"x11", "wayland"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    return false;
}

}  // namespace

int SdlScreen::FitScale(int usableW, int usableH, int clientW, int clientH) {
    const int byWidth = usableW * 9 / (10 * clientW);
    const int byHeight = usableH * 85 / (100 * clientH);
    return std::max(2, std::min(byWidth, byHeight));
}

Status SdlScreen::Open(const char* title, int width, int height, int scale) {
    if (IsOpen()) return Status();
    if (width <= 0 || height <= 0) return Status(kErrNoGraphics, "empty picture");
    PreferPlainFramebuffer();
    if (!StartVideo()) return Status(kErrNoGraphics, std::string("no display (") + SDL_GetError() + ")");
    videoStarted_ = true;
    const int clientH = height + kMenuBarHeight;
    if (scale <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                    ? FitScale(usable.w, usable.h, width, clientH)
                    : 2;
    }
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width * scale, clientH * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, width, clientH);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ != nullptr) {
        SDL_RendererInfo info{};
        keepsFrame_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                      (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        framed_ = false;
        SDL_RenderSetLogicalSize(renderer_, width, clientH);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        textureScale_ = OutputScale();
        texture_ = CreatePictureTexture(renderer_, width * textureScale_, height * textureScale_);
    }
    if (texture_ == nullptr) {
        // Said once, by the caller, with the rest of its line.
        std::string reason = SDL_GetError();
        if (reason.empty()) reason = "unknown reason";
        Close();
        return Status(kErrNoGraphics, reason);
    }
    width_ = width;
    height_ = height;
    return Status();
}

void SdlScreen::Close() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void SdlScreen::Show(const SurfaceView& surface, int x, int y, int w, int h) {
    if (!IsOpen() || surface.pixels == nullptr) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w,
                                                        std::min(width_, surface.width)));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h,
                                                        std::min(height_, surface.height)));
    if (x1 <= x0 || y1 <= y0) return;
    const int scale = OutputScale();
    if (scale != textureScale_) {
        // The window was resized to another scale: a texture at the new
        // scale, filled with the whole picture. Without one the old texture
        // stays, and SDL scales it.
        SDL_Texture* rescaled = CreatePictureTexture(renderer_, width_ * scale, height_ * scale);
        if (rescaled != nullptr) {
            SDL_DestroyTexture(texture_);
            texture_ = rescaled;
            textureScale_ = scale;
            const SDL_Rect whole{0, 0, std::min(width_, surface.width), std::min(height_, surface.height)};
            Upload(texture_, whole, surface.pixels, surface.width, textureScale_);
            Redraw();
            return;
        }
    }
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    Upload(texture_, rect, surface.pixels + static_cast<size_t>(y0) * surface.width + x0,
           surface.width, textureScale_);
    if (!keepsFrame_ || !framed_) {
        Redraw();
        return;
    }
    // Logical coordinates for the frame, texture pixels for the source: at
    // the window's own scale the two are the same size, and SDL copies the
    // rows as they are instead of scaling them.
    const SDL_Rect source{rect.x * textureScale_, rect.y * textureScale_, rect.w * textureScale_,
                          rect.h * textureScale_};
    SDL_RenderCopy(renderer_, texture_, &source, &rect);
    PresentWithBar(true);
}

int SdlScreen::OutputScale() const {
    float sx = 1.0f;
    float sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const int scale = static_cast<int>(std::lround(std::min(sx, sy)));
    return std::clamp(scale, 1, kMaxTextureScale);
}

void SdlScreen::RedrawMenuBar() {
    if (!IsOpen()) return;
    if (!keepsFrame_ || !framed_) {
        Redraw();
        return;
    }
    PresentWithBar(false);
}

// The band is painted last, so that an open drop-up stays over the picture.
void SdlScreen::PresentWithBar(bool pictureOnly) {
    if (painter_) painter_(renderer_, SDL_Rect{0, height_, width_, kMenuBarHeight}, pictureOnly);
    SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlScreen::CreatePictureTexture(SDL_Renderer* renderer, int width, int height) {
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                             width, height);
}

void SdlScreen::Upload(SDL_Texture* texture, const SDL_Rect& rect, const uint16_t* first,
                       int stride, int scale) {
    const SDL_Rect scaled{rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &scaled, &locked, &pitch) != 0) return;
    // The sizes in locals: the rows are written as 32-bit words, which the
    // compiler must assume may alias rect's ints, and a width read again
    // after every store keeps the row loop from running in vector registers.
    const int w = rect.w;
    const int h = rect.h;
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(scale) * 4;
    for (int row = 0; row < h; ++row) {
        const uint16_t* from = first + static_cast<size_t>(row) * stride;
        uint8_t* top = static_cast<uint8_t*>(locked) + static_cast<size_t>(row) * scale * pitch;
        uint32_t* to = reinterpret_cast<uint32_t*>(top);
        // One loop per common scale, so that each runs in vector registers.
        if (scale == 1) {
            for (int i = 0; i < w; ++i) to[i] = Widen565(from[i]);
            continue;
        }
        if (scale == 2) {
            for (int i = 0; i < w; ++i) to[2 * i] = to[2 * i + 1] = Widen565(from[i]);
        } else if (scale == 3) {
            for (int i = 0; i < w; ++i) to[3 * i] = to[3 * i + 1] = to[3 * i + 2] = Widen565(from[i]);
        } else {
            for (int i = 0; i < w; ++i) {
                const uint32_t pixel = Widen565(from[i]);
                for (int k = 0; k < scale; ++k) to[i * scale + k] = pixel;
            }
        }
        for (int k = 1; k < scale; ++k) std::memcpy(top + static_cast<size_t>(k) * pitch, top, rowBytes);
    }
    SDL_UnlockTexture(texture);
}

void SdlScreen::Redraw() {
    if (!IsOpen()) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture{0, 0, width_, height_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    PresentWithBar(false);
    framed_ = true;
}

}  // namespace qx
