// The presenter: the only code that puts the picture on the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "base/status.h"
#include "render/display_host.h"

namespace qx {

struct BlitBuf;

// Owns the RGB565 surface of the client size (rows top first, pixel (x, y)
// at y * width + x). Merges the two picture layers into it and hands
// rectangles to the host window, renders text with real fonts into a BlitBuf
// box, and loads the compiled-in bitmaps. Works with no host at all (tests,
// the analyzer): screen copies are then skipped and text draws nothing.
// The 14 operations are virtual, in this order, so the object is reached
// through its table of operations.
//
// Cost: MergePaint is one pass over the rectangle (both layers read per pixel,
// a select that runs in vector registers) plus one host copy; Present is the
// same pass over the whole picture, but copies to the window only the band
// of rows that changed since the window last showed the surface, and
// nothing when none did; text and
// bitmaps cost their box. Before Init and after Release every operation that
// needs the surface does nothing. Not thread-safe: the user-interface thread
// owns it. Every rectangle is clipped to the surface and to the buffers, so a
// box partly or wholly outside changes only what lies inside.
class Display {
public:
    explicit Display(DisplayHost* host = nullptr);
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    virtual int Init(int width, int height);                    // 0, or kErrNoGraphics when no surface
    virtual void Release();
    virtual void BlitToScreen(int x, int y, int w, int h);
    virtual void CopyToSurface(const BlitBuf* buffer, int x, int y, int w, int h,
                               bool keyed, uint16_t key);
    virtual void Present(const BlitBuf* background, const BlitBuf* overlay);
    virtual void MergePaint(const BlitBuf* background, const BlitBuf* overlay,
                            int x, int y, int w, int h);
    virtual void SetTextColours(int ignored, uint16_t text, uint16_t background);
    virtual void SetTextColour(int ignored, uint16_t text);
    virtual void DrawFontText(BlitBuf* buffer, int ignored, const char* text,
                              int x, int y, int w, int h);
    virtual void DrawTextBox(BlitBuf* buffer, const char* text, int x, int y, int w, int h,
                             int align, int ignored);       // align -1 left, else right
    virtual void DrawPlainText(BlitBuf* buffer, const char* text, int x, int y, int w, int h);
    virtual void LoadBitmapKeyed(BlitBuf* buffer, int resource, int x, int y, int w, int h,
                                 bool keyed, uint16_t key);
    virtual void LoadBitmap(BlitBuf* buffer, int resource, int x, int y, int w, int h);
    virtual void BlitTest(BlitBuf* buffer);

    // The window side may arrive after the Display exists; set it before Init.
    void SetHost(DisplayHost* host) { host_ = host; }

    bool Initialized() const { return initialized_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The merged picture (nullptr when not initialised), e.g. for a screenshot.
    const uint16_t* Surface() const { return surface_.get(); }
    // Pixel (x, y) of the surface; the caller keeps both inside it.
    uint16_t SurfacePixel(int x, int y) const { return surface_[y * width_ + x]; }

    // Texts longer than this are cut to their first kMaxTextLength bytes.
    static constexpr int kMaxTextLength = 80;

private:
    // The merge of Present and MergePaint: the rectangle of the two layers
    // onto the surface, with the rows it changed.
    bool Merge(const BlitBuf* background, const BlitBuf* overlay, int x, int y, int w, int h, int* first,
               int* last);
    void CopyFromSurface(BlitBuf* buffer, int x, int y, int w, int h, bool keyed, uint16_t key);
    SurfaceView View() const { return SurfaceView{surface_.get(), width_, height_}; }

    DisplayHost* host_;
    std::unique_ptr<uint16_t[]> surface_;
    int width_ = 0;
    int height_ = 0;
    bool initialized_ = false;
    // Rows of the surface written since the window last showed them, by
    // writes that are not shown at once (text boxes, bitmaps): the next
    // Present shows them even where its merge gives back what they hold.
    // Empty when unshownFirst_ > unshownLast_; the whole picture after Init.
    void MarkUnshown(int firstRow, int endRow);
    int unshownFirst_ = 0;
    int unshownLast_ = -1;
    // Text state of the drawing context; a fresh one draws black on an
    // opaque white background with the default font.
    TextStyle text_;
};

}  // namespace qx
