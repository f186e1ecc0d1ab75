// The presenter: layer merge, surface copies, text boxes and bitmap loading.
#include "render/display.h"

#include <algorithm>
#include <new>

#include "render/blit_buf.h"
#include "render/char_test.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

// The clipped span [begin, end) of `start`, `length` inside [0, limit);
// empty when begin >= end. 64-bit, so no sum of ints can overflow.
struct Span {
    int begin;
    int end;
};
Span Clip(int start, int length, int limit) {
    const long long end = std::min<long long>(static_cast<long long>(start) + length, limit);
    return Span{std::max(start, 0), static_cast<int>(std::max<long long>(end, 0))};
}

int TextLength(const char* text) {
    int n = 0;
    while (n < Display::kMaxTextLength && text[n] != '\0') ++n;
    return n;
}

}  // namespace

Display::Display(DisplayHost* host) : host_(host) {}

// The host is not called here: the owner releases the Display while the host
// still exists (shut-down does), and this only frees memory.
Display::~Display() = default;

int Display::Init(int width, int height) {
    if (initialized_) return 0;
    if (width <= 0 || height <= 0) return kErrNoGraphics;
    surface_.reset(new (std::nothrow) uint16_t[static_cast<size_t>(width) * height]());
    if (!surface_) return kErrNoGraphics;
    width_ = width;
    height_ = height;
    text_ = TextStyle{};
    initialized_ = true;
    unshownFirst_ = 0;
    unshownLast_ = height - 1;
    if (host_) host_->Open();
    return 0;
}

// Frees the surface and the fonts; width and height keep their values.
void Display::Release() {
    if (initialized_ && host_) host_->Close();
    surface_.reset();
    initialized_ = false;
}

void Display::BlitToScreen(int x, int y, int w, int h) {
    if (initialized_ && host_) host_->ShowRect(View(), x, y, w, h);
}

// Clipped to the buffer and the surface, so a rectangle partly outside copies
// what lies inside and nothing else.
void Display::CopyToSurface(const BlitBuf* buffer, int x, int y, int w, int h, bool keyed,
                            uint16_t key) {
    if (!initialized_ || buffer == nullptr || buffer->pixels == nullptr) return;
    const Span cols = Clip(x, w, std::min(buffer->width, width_));
    const Span rows = Clip(y, h, std::min(buffer->height, height_));
    MarkUnshown(rows.begin, rows.end);
    for (int r = rows.begin; r < rows.end; ++r) {
        const uint16_t* src = buffer->pixels + static_cast<size_t>(r) * buffer->width;
        uint16_t* dst = surface_.get() + static_cast<size_t>(r) * width_;
        for (int c = cols.begin; c < cols.end; ++c) {
            if (!keyed || src[c] != key) dst[c] = src[c];
        }
    }
}

// Pixels whose column or row lies outside the buffer are skipped: the spiral
// picture starts one column left of a 240-pixel-wide buffer.
void Display::CopyFromSurface(BlitBuf* buffer, int x, int y, int w, int h, bool keyed,
                              uint16_t key) {
    if (!initialized_ || buffer == nullptr || buffer->pixels == nullptr) return;
    const Span cols = Clip(x, w, std::min(buffer->width, width_));
    const Span rows = Clip(y, h, std::min(buffer->height, height_));
    for (int r = rows.begin; r < rows.end; ++r) {
        for (int c = cols.begin; c < cols.end; ++c) {
            const uint16_t v = surface_[static_cast<size_t>(r) * width_ + c];
            if (!keyed || v != key) buffer->plot(c, r, v);
        }
    }
}

// The same merge as MergePaint over the whole picture, but the window gets
// only the band of rows that changed, and nothing when none did (a frozen
// or silent tuner presents the same picture many times a second). That is
// only sound while the window shows the rest of the surface as it is: a
// write to the surface that was not shown marks its rows (MarkUnshown), and
// the next Present shows them too. A text box's glyphs may reach past its
// rows, but what they leave there differs from the merge, which puts the
// layers back, so those rows count as changed.
void Display::Present(const BlitBuf* background, const BlitBuf* overlay) {
    if (background == nullptr) return;
    int first = 0;
    int last = -1;
    if (!Merge(background, overlay, 0, 0, background->width, background->height, &first, &last)) return;
    if (!host_) return;
    if (unshownFirst_ <= unshownLast_) {
        first = first <= last ? std::min(first, unshownFirst_) : unshownFirst_;
        last = std::max(last, unshownLast_);
        first = std::max(first, 0);
        last = std::min(last, background->height - 1);
        unshownFirst_ = 0;
        unshownLast_ = -1;
    }
    if (first <= last) host_->ShowRect(View(), 0, first, background->width, last - first + 1);
}

void Display::MarkUnshown(int firstRow, int endRow) {
    if (firstRow >= endRow) return;
    if (unshownFirst_ > unshownLast_) {
        unshownFirst_ = firstRow;
        unshownLast_ = endRow - 1;
        return;
    }
    unshownFirst_ = std::min(unshownFirst_, firstRow);
    unshownLast_ = std::max(unshownLast_, endRow - 1);
}

// Only an overlay pixel of exactly 0 lets the background through. The merge
// is clipped to the smallest of the three pictures. Every pixel of both
// layers and of the surface is read, so the select and the change test run
// in vector registers. The rows that changed are [*first, *last] (empty when
// *first > *last). False when there is nothing to merge.
bool Display::Merge(const BlitBuf* background, const BlitBuf* overlay, int x, int y, int w, int h,
                    int* first, int* last) {
    if (!initialized_ || background == nullptr || overlay == nullptr) return false;
    if (background->pixels == nullptr || overlay->pixels == nullptr) return false;
    const Span cols = Clip(x, w, std::min({background->width, overlay->width, width_}));
    const Span rows = Clip(y, h, std::min({background->height, overlay->height, height_}));
    *first = rows.end;
    *last = rows.begin - 1;
    for (int r = rows.begin; r < rows.end; ++r) {
        const uint16_t* over = overlay->pixels + static_cast<size_t>(r) * overlay->width;
        const uint16_t* back = background->pixels + static_cast<size_t>(r) * background->width;
        uint16_t* dst = surface_.get() + static_cast<size_t>(r) * width_;
        uint16_t changed = 0;
        for (int c = cols.begin; c < cols.end; ++c) {
            const uint16_t o = over[c];
            const uint16_t b = back[c];
            const uint16_t v = o != 0 ? o : b;
            changed |= static_cast<uint16_t>(dst[c] ^ v);
            dst[c] = v;
        }
        if (changed != 0) {
            *first = std::min(*first, r);
            *last = r;
        }
    }
    return true;
}

// The window copy gets the rectangle as asked and clips it itself.
void Display::MergePaint(const BlitBuf* background, const BlitBuf* overlay, int x, int y,
                         int w, int h) {
    int first = 0;
    int last = -1;
    if (!Merge(background, overlay, x, y, w, h, &first, &last)) return;
    if (host_) host_->ShowRect(View(), x, y, w, h);
}

void Display::SetTextColours(int, uint16_t text, uint16_t background) {
    text_.colour = text;
    text_.background = background;
}

// The background stays transparent from here on: nothing switches it back.
void Display::SetTextColour(int, uint16_t text) {
    text_.colour = text;
    text_.opaque = false;
}

void Display::DrawFontText(BlitBuf* buffer, int, const char* text, int x, int y, int w, int h) {
    const TextFont previous = text_.font;
    text_.font = TextFont::kDisplay;
    DrawTextBox(buffer, text, x, y, w, h, -1, 1);
    text_.font = previous;
}

// The box's buffer content is the backdrop: it goes to the surface, the text
// is drawn over it standing on the box's bottom edge, and the box alone goes
// back. The text itself is not clipped to the box, but nothing outside the
// box reaches the buffer.
void Display::DrawTextBox(BlitBuf* buffer, const char* text, int x, int y, int w, int h,
                          int align, int) {
    if (!initialized_ || buffer == nullptr || buffer->pixels == nullptr || text == nullptr) return;
    const int boxW = std::min({w, buffer->width - x, width_ - x});
    const int boxH = std::min({h, buffer->height - y, height_ - y});
    if (boxW <= 0 || boxH <= 0) return;
    CopyToSurface(buffer, x, y, boxW, boxH, false, 0);
    const int length = TextLength(text);
    if (host_ != nullptr && length > 0) {
        TextStyle style = text_;
        style.alignRight = align != -1;
        host_->DrawText(View(), text, length, x, x + boxW, y + boxH, style);
    }
    CopyFromSurface(buffer, x, y, boxW, boxH, false, 0);
}

void Display::DrawPlainText(BlitBuf* buffer, const char* text, int x, int y, int w, int h) {
    DrawTextBox(buffer, text, x, y, w, h, -1, 1);
}

// The bitmap's top-left w x h pixels go to (x, y) of the surface, clipped to
// the surface and to the bitmap, and from there into the buffer. An unknown
// or malformed resource changes nothing.
void Display::LoadBitmapKeyed(BlitBuf* buffer, int resource, int x, int y, int w, int h,
                              bool keyed, uint16_t key) {
    if (!initialized_) return;
    const BitmapResource* bitmap = FindBitmap(resource);
    int bitmapW = 0;
    int bitmapH = 0;
    if (bitmap == nullptr || !BitmapSize(*bitmap, &bitmapW, &bitmapH)) return;
    w = std::min(w, bitmapW);
    h = std::min(h, bitmapH);
    const Span cols = Clip(x, w, width_);
    const Span rows = Clip(y, h, height_);
    MarkUnshown(rows.begin, rows.end);
    for (int r = rows.begin; r < rows.end; ++r) {
        uint16_t* dst = surface_.get() + static_cast<size_t>(r) * width_;
        for (int c = cols.begin; c < cols.end; ++c) dst[c] = BitmapPixel565(*bitmap, c - x, r - y);
    }
    CopyFromSurface(buffer, x, y, w, h, keyed, key);
}

void Display::LoadBitmap(BlitBuf* buffer, int resource, int x, int y, int w, int h) {
    LoadBitmapKeyed(buffer, resource, x, y, w, h, false, 0);
}

void Display::BlitTest(BlitBuf* buffer) {
    if (!initialized_ || buffer == nullptr) return;
    SetTextColours(2, 0x001F, 0xFFFF);
    DrawPlainText(buffer, "BlitTest: Blue on White, Overlay", 10, 40, 220, 40);
    CharTest(buffer);
    CopyToSurface(buffer, 7, 37, 223, 43, false, 0);
    BlitToScreen(7, 37, 223, 43);
}

}  // namespace qx
