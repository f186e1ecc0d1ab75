// SDL window, renderer and RGB565 streaming texture behind the presenter.
#include "platform/sdl_screen.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace qx {

int SdlScreen::FitScale(int usableW, int usableH, int clientW, int clientH) {
    const int byWidth = usableW * 9 / (10 * clientW);
    const int byHeight = usableH * 85 / (100 * clientH);
    return std::max(2, std::min(byWidth, byHeight));
}

int SdlScreen::Open(const char* title, int width, int height, int scale) {
    if (IsOpen()) return 0;
    if (width <= 0 || height <= 0) return 2;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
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
        SDL_RenderSetLogicalSize(renderer_, width, clientH);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (texture_ == nullptr) {
        SDL_Log("quillorax: cannot open the window: %s", SDL_GetError());
        Close();
        return 2;
    }
    width_ = width;
    height_ = height;
    return 0;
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
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    const uint16_t* first = surface.pixels + static_cast<size_t>(y0) * surface.width + x0;
    SDL_UpdateTexture(texture_, &rect, first, surface.width * 2);
    Redraw();
}

void SdlScreen::Redraw() {
    if (!IsOpen()) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture{0, 0, width_, height_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    if (painter_) painter_(renderer_, SDL_Rect{0, height_, width_, kMenuBarHeight});
    SDL_RenderPresent(renderer_);
}

}  // namespace qx
