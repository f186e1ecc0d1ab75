// Test fixture: a tuner view on two 240 x 268 layers and a Display with no
// host (bitmaps load, texts draw nothing), set up from a Settings record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "fixed/fixed_point.h"
#include "analysis/notes.h"
#include "render/display.h"
#include "render/picture_geometry.h"
#include "render/widget_layers.h"
#include "tuner/settings.h"
#include "tuner/tuner_view.h"

namespace qx {

// A stored custom slot: the name as stored (it is replaced on load), a count
// and up to six notes.
inline Instrument StoredSlot(int count, std::initializer_list<int> notes, const char* name = "junk") {
    Instrument slot{};
    std::strncpy(slot.name, name, sizeof slot.name);
    slot.noteCount = static_cast<int8_t>(count);
    int i = 0;
    for (int n : notes) {
        if (i < kInstrumentMaxNotes) slot.notes[i++] = static_cast<int8_t>(n);
    }
    return slot;
}

inline Settings StoredSettings(float a4, int command) {
    Settings s{};
    s.SetA4(a4);
    s.SetPresetCommand(command);
    return s;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTables();
        ASSERT_EQ(display.Init(kPictureWidth, kPictureHeight), 0);
        background.buf.fadeRate = 60;
    }
    void TearDown() override { display.Release(); }

    void Start(const Settings& settings) {
        view.Setup(settings, kPictureWidth, kPictureHeight);
        view.RepaintAll();
    }
    void Start(float a4, int command) { Start(StoredSettings(a4, command)); }

    // Taps the centre of a note on the spiral.
    bool TapNote(int note) {
        const SpiralPixel p = view.spiral.Position(static_cast<float>(note), 0);
        return view.HandleTap(p.x, p.y);
    }
    std::vector<int> CurrentNotes() const {
        return std::vector<int>(view.current.notes, view.current.notes + view.current.noteCount);
    }

    Display display;
    Layer overlay, background;
    TunerView view{background.buf, overlay.buf, display, kLowestNote, kHighestNote};
};

}  // namespace qx
