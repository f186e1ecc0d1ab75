// The text field that makes a named preset: a name, then its notes typed or played.
#pragma once

#include <string>

#include "host/window_message.h"
#include "tuner/named_presets.h"

namespace qx {

struct BlitBuf;
class Display;

// PresetEditor: two fields in turn. First the name (printable ASCII, up to
// 12 characters); Enter moves on. Then the notes, as text that starts with
// the current preset's notes: typed note names, or Tab, which adds the
// note being played (the caller passes it); Backspace deletes a character,
// and a whole note name when the text ends with one. Enter checks the
// preset (NamedPresets::Add on a copy) and, when it is good, the editor is
// done and Result() holds the new list; a problem is shown and editing
// goes on. Escape cancels. The panel is drawn on the overlay across the
// top of the spiral, opaque. Allocates only while editing text.
class PresetEditor {
public:
    enum class Outcome { kEditing, kDone, kCancelled };

    // Starts with an empty name and the notes of the preset in use.
    void Start(const NamedPresets& presets, const int8_t* notes, int count);
    bool Active() const { return active_; }
    void Stop() { active_ = false; }
    // Editing again after kDone, as it stood, with `problem` shown.
    void Resume(const std::string& problem) {
        active_ = true;
        problem_ = problem;
    }

    // Typed text (UTF-8; only printable ASCII is taken).
    void Type(const char* text);
    // A key; `heardNote` is the note being played for Tab (-1: none).
    Outcome Key(TextEditKey key, int heardNote);
    // A problem to show (e.g. the file could not be written).
    void SetProblem(const std::string& problem) { problem_ = problem; }

    const NamedPresets& Result() const { return result_; }
    const std::string& Name() const { return name_; }
    const std::string& Notes() const { return notes_; }
    bool NamingStage() const { return naming_; }

    // The panel: rows kTop .. kTop + kHeight of a `width`-wide overlay.
    static constexpr int kTop = 32;
    static constexpr int kHeight = 74;
    // Draws the panel with the display's text font (any character a name
    // may hold), through `display` into `overlay`.
    void Draw(Display& display, BlitBuf& overlay, int width) const;
    // Whether the panel still stands on `overlay` (a full repaint of the
    // view clears it): two pixels inside its frame are looked at.
    bool Shown(const BlitBuf& overlay) const;

private:
    bool active_ = false;
    bool naming_ = true;
    std::string name_;
    std::string notes_;
    std::string problem_;
    NamedPresets before_;
    NamedPresets result_;
};

}  // namespace qx
