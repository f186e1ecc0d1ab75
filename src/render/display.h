// The presenter: the only code that puts the picture on the screen.
#pragma once

#include <cstdint>

namespace qx {

struct BlitBuf;
class DisplayHost;

// Owns the RGB565 surface of the client size. Merges the two picture layers
// into it and hands rectangles to the host window, renders text with real
// fonts into a BlitBuf box, and loads the compiled-in bitmaps. Works with no
// window at all (tests, the analyzer): screen copies are then skipped.
// The 14 operations are virtual, in this order, so the object is reached
// through its table of operations.
class Display {
public:
    explicit Display(DisplayHost* host = nullptr);
    virtual ~Display();

    virtual int Init(int width, int height);                    // 0, or 2 when no surface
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
};

}  // namespace qx
