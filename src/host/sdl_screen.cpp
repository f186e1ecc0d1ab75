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

// Starts SDL's video: empty when it started, else why not. A driver named
// in SDL_VIDEODRIVER is the user's (or a test's) choice; otherwise only
// drivers that show a window are tried, so that without a display the
// program says so instead of running on an invisible offscreen surface for
// ever. Each driver's own reason is kept ("x11: ...; wayland: ..."): the
// last alone would hide the one that matters. An X server that is
// restarting (between two sessions, or a test's Xvfb) can refuse one
// connection, so x11 is tried once more after kVideoRetryMs.
constexpr int kVideoRetryMs = 500;

std::string StartVideo() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? std::string() : std::string(SDL_GetError());
    }
    std::string reasons;
    for (const char* driver : {"x11", "wayland", "x11"}) {
        if (!reasons.empty() && std::strcmp(driver, "x11") == 0) SDL_Delay(kVideoRetryMs);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return std::string();
        std::string reason = SDL_GetError();
        if (reason.empty()) reason = "unknown reason";
        const std::string said = std::string(driver) + ": " + reason;
        // The second x11 attempt adds its reason only when it is another.
        if (reasons.find(said) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + said;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    return reasons;
}

}  // namespace

int SdlScreen::FitScale(int usableW, int usableH, int clientW, int clientH) {
    const int byWidth = usableW * 9 / (10 * clientW);
    const int byHeight = usableH * 85 / (100 * clientH);
    return std::max(2, std::min(byWidth, byHeight));
}

int SdlScreen::LargestScale(int usableW, int usableH, int clientW, int clientH) {
    if (clientW <= 0 || clientH <= 0) return 1;
    return std::max(1, std::min(usableW / clientW, usableH / clientH));
}

Status SdlScreen::Open(const char* title, int width, int height, int scale) {
    if (IsOpen()) return Status();
    if (width <= 0 || height <= 0) return Status(kErrNoGraphics, "empty picture");
    PreferPlainFramebuffer();
    const std::string noVideo = StartVideo();
    if (!noVideo.empty()) return Status(kErrNoGraphics, "no display (" + noVideo + ")");
    videoStarted_ = true;
    const int clientH = height + kMenuBarHeight;
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsUsable = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (scale <= 0) {
        scale = knowsUsable ? FitScale(usable.w, usable.h, width, clientH) : 2;
    } else if (knowsUsable) {
        scale = std::min(scale, LargestScale(usable.w, usable.h, width, clientH));
    }
    scale_ = scale;
    // Stretching the menu's own textures keeps hard edges.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The software renderer unless the user (or a test) named one.
    const char* fromEnvironment = SDL_getenv("SDL_RENDER_DRIVER");
    const char* fromHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = (fromEnvironment != nullptr && fromEnvironment[0] != '\0') ||
                       (fromHint != nullptr && fromHint[0] != '\0');
    if (!named) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width * scale, clientH * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, width, clientH);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (!named) SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    width_ = width;
    height_ = height;
    clientW0_ = width;
    clientH0_ = clientH;
    if (renderer_ != nullptr) {
        SDL_RendererInfo info{};
        keepsFrame_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                      (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        framed_ = false;
        picture_.assign(static_cast<size_t>(width) * height, 0);
        outputW_ = outputH_ = -1;
        Relayout();
    }
    if (texture_ == nullptr) {
        // Said once, by the caller, with the rest of its line.
        std::string reason = SDL_GetError();
        if (reason.empty()) reason = "unknown reason";
        Close();
        return Status(kErrNoGraphics, reason);
    }
    return Status();
}

void SdlScreen::Close() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureW_ = textureH_ = 0;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

const char* SdlScreen::RendererName() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr) return "none";
    return info.name;
}

SDL_Rect SdlScreen::ClientRect() const { return SDL_Rect{originX_, originY_, clientW_, clientH_}; }

SDL_Rect SdlScreen::ToWindow(int x, int y, int w, int h) const {
    const int left = EdgeX(x), top = EdgeY(y);
    return SDL_Rect{originX_ + left, originY_ + top, EdgeX(x + w) - left, EdgeY(y + h) - top};
}

void SdlScreen::ToClient(int windowX, int windowY, int& clientX, int& clientY) const {
    // Floor division, so that the margin left of and above the client
    // gives negative numbers rather than 0.
    const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    clientX = static_cast<int>(floorDiv(static_cast<long long>(windowX - originX_) * clientW0_, clientW_));
    clientY = static_cast<int>(floorDiv(static_cast<long long>(windowY - originY_) * clientH0_, clientH_));
}

bool SdlScreen::SetFullScreen(bool on) {
    if (window_ == nullptr) return false;
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SdlScreen::FullScreen() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SdlScreen::Relayout() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    if (w == outputW_ && h == outputH_ && texture_ != nullptr) return false;
    outputW_ = w;
    outputH_ = h;
    // The client as large as the window allows, its shape kept: the side
    // that limits it fills the window, the other follows, rounded down.
    int cw = std::max(w, 1), ch = std::max(h, 1);
    if (static_cast<long long>(cw) * clientH0_ <= static_cast<long long>(ch) * clientW0_) {
        ch = static_cast<int>(static_cast<long long>(cw) * clientH0_ / clientW0_);
    } else {
        cw = static_cast<int>(static_cast<long long>(ch) * clientW0_ / clientH0_);
    }
    clientW_ = std::max(cw, 1);
    clientH_ = std::max(ch, 1);
    originX_ = (w - clientW_) / 2;
    originY_ = (h - clientH_) / 2;
    stretched_ = clientW_ > clientW0_ * kMaxTextureScale || clientH_ > clientH0_ * kMaxTextureScale;
    if (stretched_) {
        textureNumX_ = textureNumY_ = kMaxTextureScale;
        textureDenX_ = textureDenY_ = 1;
    } else {
        textureNumX_ = clientW_;
        textureDenX_ = clientW0_;
        textureNumY_ = clientH_;
        textureDenY_ = clientH0_;
    }
    const int tw = std::max(TextureX(width_), 1), th = std::max(TextureY(height_), 1);
    if (texture_ == nullptr || tw != textureW_ || th != textureH_) {
        SDL_Texture* resized = CreatePictureTexture(renderer_, tw, th);
        if (resized == nullptr) {
            if (texture_ == nullptr) return false;
            // The old texture stays, and SDL stretches it.
            stretched_ = true;
            return false;
        }
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = resized;
        textureW_ = tw;
        textureH_ = th;
    }
    sourceColumn_.resize(static_cast<size_t>(textureW_));
    for (int x = 0; x < textureW_; ++x) {
        sourceColumn_[static_cast<size_t>(x)] =
            static_cast<int>(static_cast<long long>(x) * textureDenX_ / textureNumX_);
    }
    rowStart_.resize(static_cast<size_t>(height_) + 1);
    for (int y = 0; y <= height_; ++y) rowStart_[static_cast<size_t>(y)] = TextureY(y);
    UploadPicture(0, 0, width_, height_);
    framed_ = false;  // the frame must be drawn whole again
    return true;
}

void SdlScreen::Show(const SurfaceView& surface, int x, int y, int w, int h) {
    if (!IsOpen() || surface.pixels == nullptr) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w,
                                                        std::min(width_, surface.width)));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h,
                                                        std::min(height_, surface.height)));
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row) {
        std::memcpy(&picture_[static_cast<size_t>(row) * width_ + x0],
                    surface.pixels + static_cast<size_t>(row) * surface.width + x0,
                    static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
    }
    // After a resize the whole picture, just brought up to date, goes into
    // a texture at the new size; otherwise only the rectangle.
    if (!Relayout()) UploadPicture(x0, y0, x1, y1);
    if (!keepsFrame_ || !framed_ || stretched_) {
        Redraw();
        return;
    }
    // The texture is at the window's own size: SDL copies the rows as they
    // are instead of scaling them.
    const int top = rowStart_[static_cast<size_t>(y0)];
    const SDL_Rect source{TextureX(x0), top, TextureX(x1) - TextureX(x0),
                          rowStart_[static_cast<size_t>(y1)] - top};
    const SDL_Rect target{originX_ + source.x, originY_ + source.y, source.w, source.h};
    SDL_RenderCopy(renderer_, texture_, &source, &target);
    PresentWithBar(true);
}

void SdlScreen::UploadPicture(int x0, int y0, int x1, int y1) {
    if (texture_ == nullptr) return;
    const int left = TextureX(x0), right = TextureX(x1);
    const int top = rowStart_[static_cast<size_t>(y0)], bottom = rowStart_[static_cast<size_t>(y1)];
    if (right <= left || bottom <= top) return;
    // A whole-number size: the plain block copy, in vector registers.
    const int k = textureNumX_ / textureDenX_;
    if (textureNumX_ == k * textureDenX_ && textureNumY_ == k * textureDenY_) {
        const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        Upload(texture_, rect, &picture_[static_cast<size_t>(y0) * width_ + x0], width_, k);
        return;
    }
    const SDL_Rect locked{left, top, right - left, bottom - top};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &locked, &pixels, &pitch) != 0) return;
    // Each texture pixel shows its nearest picture pixel: a column table
    // across, and each picture row repeated over the texture rows it covers.
    const int width = right - left;
    const int* columns = sourceColumn_.data() + left;
    for (int row = y0; row < y1; ++row) {
        const int first = rowStart_[static_cast<size_t>(row)] - top;
        const int count = rowStart_[static_cast<size_t>(row) + 1] - rowStart_[static_cast<size_t>(row)];
        if (count <= 0) continue;
        const uint16_t* from = &picture_[static_cast<size_t>(row) * width_];
        uint8_t* line = static_cast<uint8_t*>(pixels) + static_cast<size_t>(first) * pitch;
        uint32_t* to = reinterpret_cast<uint32_t*>(line);
        for (int i = 0; i < width; ++i) to[i] = Widen565(from[columns[i]]);
        for (int r = 1; r < count; ++r) {
            std::memcpy(line + static_cast<size_t>(r) * pitch, line, static_cast<size_t>(width) * 4);
        }
    }
    SDL_UnlockTexture(texture_);
}

void SdlScreen::RedrawMenuBar() {
    if (!IsOpen()) return;
    Relayout();
    if (!keepsFrame_ || !framed_) {
        Redraw();
        return;
    }
    PresentWithBar(false);
}

// The band is painted last, so that an open drop-up stays over the picture.
void SdlScreen::PresentWithBar(bool pictureOnly) {
    if (painter_) painter_(renderer_, ToWindow(0, height_, width_, kMenuBarHeight), pictureOnly);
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
    Relayout();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture = ToWindow(0, 0, width_, height_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    PresentWithBar(false);
    framed_ = true;
}

}  // namespace qx
