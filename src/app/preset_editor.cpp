// The named preset's text field: editing rules and the panel it draws.
#include "app/preset_editor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "render/blit_buf.h"
#include "render/display.h"

namespace qx {
namespace {

constexpr uint16_t kPanel = 0x0841;  // near black, and opaque (0 is transparent)
constexpr int kRow = 14;             // a line of the display's text font
constexpr size_t kLineChars = 36;    // what fits the panel's width in that font, about
constexpr size_t kNotesMaxChars = 40;  // six names and their spaces, with room to correct

// The end of `text` that fits `chars` characters, marked with '<' when cut.
// The font is proportional: a line of wide letters may still be clipped.
std::string Tail(const std::string& text, size_t chars) {
    if (text.size() <= chars) return text;
    return "<" + text.substr(text.size() - (chars - 1));
}

}  // namespace

void PresetEditor::Start(const NamedPresets& presets, const int8_t* notes, int count) {
    active_ = true;
    naming_ = true;
    name_.clear();
    notes_ = FormatPresetNotes(notes, count);
    problem_.clear();
    before_ = presets;
    result_ = presets;
}

void PresetEditor::Type(const char* text) {
    if (!active_) return;
    std::string& field = naming_ ? name_ : notes_;
    const size_t limit = naming_ ? static_cast<size_t>(kInstrumentNameSize) : kNotesMaxChars;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E || (naming_ && c == '=')) continue;
        if (field.size() < limit) field += static_cast<char>(c);
    }
    problem_.clear();
}

PresetEditor::Outcome PresetEditor::Key(TextEditKey key, int heardNote) {
    if (!active_) return Outcome::kCancelled;
    std::string& field = naming_ ? name_ : notes_;
    switch (key) {
        case TextEditKey::kEscape:
            active_ = false;
            return Outcome::kCancelled;
        case TextEditKey::kBackspace:
            if (!naming_) {
                // A whole note name goes at once, with the space before it.
                while (!field.empty() && field.back() == ' ') field.pop_back();
                const size_t space = field.find_last_of(' ');
                field.erase(space == std::string::npos ? 0 : space);
            } else if (!field.empty()) {
                field.pop_back();
            }
            problem_.clear();
            return Outcome::kEditing;
        case TextEditKey::kTab:
            if (naming_) return Outcome::kEditing;
            if (heardNote < kPresetLowestNote) {
                problem_ = "play a string first";
                return Outcome::kEditing;
            } else {
                const int8_t note = static_cast<int8_t>(heardNote);
                const std::string name = FormatPresetNotes(&note, 1);
                if (field.size() + 1 + name.size() <= kNotesMaxChars) field += (field.empty() ? "" : " ") + name;
                problem_.clear();
            }
            return Outcome::kEditing;
        case TextEditKey::kEnter: {
            while (!name_.empty() && name_.back() == ' ') name_.pop_back();
            while (!name_.empty() && name_.front() == ' ') name_.erase(0, 1);
            if (naming_) {
                if (name_.empty()) {
                    problem_ = "type a name first";
                    return Outcome::kEditing;
                }
                naming_ = false;
                problem_.clear();
                return Outcome::kEditing;
            }
            int notes[kInstrumentMaxNotes];
            std::string why;
            const int count = ParsePresetNotes(notes_, notes, &why);
            result_ = before_;
            if (count < 0 || !result_.Add(name_, notes, count, &why)) {
                problem_ = why;
                return Outcome::kEditing;
            }
            active_ = false;
            return Outcome::kDone;
        }
        case TextEditKey::kNone:
            break;
    }
    return Outcome::kEditing;
}

bool PresetEditor::Shown(const BlitBuf& overlay) const {
    if (overlay.pixels == nullptr || overlay.width < 4) return false;
    const int w = overlay.width;
    // Its top-left corner and the middle of its right edge, where no text reaches.
    return overlay.pixels[(kTop + 1) * w + 1] == kPanel && overlay.pixels[(kTop + kHeight / 2) * w + w - 2] == kPanel;
}

void PresetEditor::Draw(Display& display, BlitBuf& overlay, int width) const {
    if (!active_) return;
    overlay.fillRect(0, kTop, width, kHeight, kPanel);
    overlay.rect(0, kTop, width, kHeight, colours::kOrange);
    const int x = 4;
    const int w = width - 8;
    int y = kTop + 2;
    auto line = [&](const std::string& text, uint16_t colour) {
        display.SetTextColour(1, colour);
        display.DrawTextBox(&overlay, text.c_str(), x, y, w, kRow, -1, 1);
        y += kRow;
    };
    line("New preset", colours::kYellow);
    line(Tail("Name: " + name_ + (naming_ ? "_" : ""), kLineChars), colours::kWhite);
    line(naming_ ? std::string() : Tail("Notes: " + notes_ + "_", kLineChars), colours::kWhite);
    const std::string hint = !problem_.empty() ? problem_
                             : naming_         ? "Type a name, then Enter. Esc: cancel."
                                               : "Type notes, or play a string and press Tab. Enter: save.";
    // Two lines, broken at a space.
    size_t cut = hint.size() <= kLineChars ? hint.size() : hint.rfind(' ', kLineChars);
    if (cut == std::string::npos || cut == 0) cut = std::min(hint.size(), kLineChars);
    const uint16_t colour = problem_.empty() ? colours::kOrange : colours::kRed;
    line(hint.substr(0, cut), colour);
    line(Tail(cut < hint.size() ? hint.substr(cut + 1) : std::string(), kLineChars), colour);
}

}  // namespace qx
