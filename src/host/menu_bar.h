// The host-drawn menu bar: drop-up menus and toolbar buttons in the band under the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/display_host.h"
#include "resources/command_table.h"

namespace qx {

class TtfText;

// One item of a drop-up: a label and the command it sends, or a separator
// (empty label, command 0). A checked item shows a tick before its label
// (unless the bar's tick source says otherwise, below); an item whose
// command has an accelerator shows its key at the right.
struct MenuItem {
    std::string label;
    int command = 0;
    bool checked = false;
    bool IsSeparator() const { return label.empty(); }
};

// One drop-up menu: its title in the bar and its items, top to bottom.
struct DropUp {
    std::string title;
    std::vector<MenuItem> items;
};

// A toolbar button at the bar's right end, showing image `image` of the
// toolbar bitmap (16 x 16 each). A check button flips its checked look
// when pressed, before it sends its command.
struct ToolButton {
    int image = 0;
    int command = 0;
    bool checkable = false;
    bool checked = false;
};

// A rectangle in logical client coordinates.
struct MenuRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Whether an item's command names a state that is on now: kOwn leaves the
// item's own `checked` flag in charge (e.g. items a drop-up's owner ticks
// itself).
enum class MenuTick { kOwn, kOff, kOn };

// What a pointer or key event did to the menu bar. `consumed`: the event
// belonged to the menu and goes nowhere else (not a tap). `command`: a
// command to send (0: none). `repaint`: the bar or the drop-up looks
// different now.
struct MenuResult {
    bool consumed = false;
    bool repaint = false;
    int command = 0;
};

// The menu bar of the main window, drawn in the kHeight rows under the
// picture as one compact strip: the drop-up titles from
// the left, an optional level meter, then the toolbar buttons from the
// right. A drop-up opens upwards over the picture, its bottom edge on the
// bar, its left edge under its title (moved left if it would leave the
// window).
//
// The list of drop-ups and the buttons is data: Configure replaces them,
// so another menu (e.g. an input menu) or a level meter can be added
// without touching the layout code. Everything works in logical client
// coordinates; nothing here knows SDL. Painting goes into RGB565 surfaces
// (the caller uploads them), with text from a TtfText.
//
// Pointer rules: a press on a title opens its drop-up (or closes it when it
// is open); with a drop-up open, releasing over an item sends its command
// (so both a click on the item and press-on-title-drag-release work), and a
// press anywhere outside the drop-up closes it and is consumed. A press on
// a button sends its command (a check button flips first). A press in the
// bar's empty part is consumed and does nothing. Escape closes an open
// drop-up.
//
// Key rules (the keys are kMenuKeys' and Alt's, see command_table.h): Key
// and Mnemonic open a drop-up with its first item marked; the marked item
// moves with Up and Down (skipping separators, wrapping at the ends, and
// scrolling a long drop-up to it), Left and Right open the neighbouring
// drop-up, Choose sends the marked item's command and closes. A drop-up
// opened again by its owner (Open) while the keyboard drives marks its
// first item too, so a list that replaces itself stays under the keys.
//
// A drop-up taller than the picture (e.g. many capture devices) fills the
// picture's height and scrolls: an arrow row at its top and one at its
// bottom move the items by a page when pressed, as the mouse wheel does
// (Scroll), so every item can be reached; none is ever cut off.
//
// Cost: Layout measures the titles once; painting the bar is a few hundred
// pixel rows of text masks. Not thread-safe: the user-interface thread
// owns it.
class MenuBar {
public:
    static constexpr int kHeight = 26;
    static constexpr int kButtonWidth = 24;   // a toolbar button's cell
    static constexpr int kItemHeight = 18;    // one drop-up item
    static constexpr int kSeparatorHeight = 7;

    // Paints a level meter into `surface` (the bar, band coordinates: row 0
    // is the bar's top row) inside the rectangle it is given.
    using LevelPainter = std::function<void(const SurfaceView& surface, const MenuRect& area)>;

    // A bar `width` wide whose top row is client row `top` (the picture
    // height). Starts with menu 102 and the pause and close buttons.
    MenuBar(int width, int top);

    // Replaces the drop-ups and the buttons; closes an open drop-up.
    void Configure(std::vector<DropUp> dropUps, std::vector<ToolButton> buttons);
    const std::vector<DropUp>& DropUps() const { return dropUps_; }
    const std::vector<ToolButton>& Buttons() const { return buttons_; }
    // Inserts a drop-up before position `index` (clamped; -1: at the end).
    void InsertDropUp(DropUp dropUp, int index = -1);
    // Replaces the items of drop-up `index` (e.g. when the list of devices
    // changed); closes it if it was open. Ignored for an index out of range.
    void SetItems(int index, std::vector<MenuItem> items);
    // Reserves `width` pixels between the titles and the buttons for a level
    // meter painted by `painter` whenever the bar is painted; 0 removes it.
    void SetLevelMeter(int width, LevelPainter painter);

    // The text the titles and items are measured and drawn with (not
    // owned; may be null, then titles get a fixed width and draw no text).
    void SetText(const TtfText* text);

    // The checked look of every button and item with that command.
    void SetChecked(int command, bool on);
    // A button's look, or the tick an item of that command shows.
    bool Checked(int command) const;
    // Where items' ticks come from: asked for each item's command whenever
    // an item is painted or Checked is asked, so a tick follows the state
    // it shows with no call when that state changes. Null: the items' own
    // flags.
    using TickSource = std::function<MenuTick(int command)>;
    void SetTickSource(TickSource source) { tickSource_ = std::move(source); }
    bool ItemChecked(const MenuItem& item) const;
    // Called with a drop-up's index when the user opens it (a press on its
    // title, or the keys), before it shows: e.g. to start it at its first
    // list again. Not called for Open.
    using OpenListener = std::function<void(int dropUp)>;
    void AddOpenListener(OpenListener listener) { openListeners_.push_back(std::move(listener)); }
    // The key an item of `command` shows, e.g. "Ctrl+A"; "" when none.
    static std::string KeyLabel(int command);

    // Pointer and key events, logical client coordinates.
    MenuResult Press(int x, int y);
    MenuResult Release(int x, int y);
    MenuResult Motion(int x, int y);
    MenuResult Escape();
    // A menu key (see the key rules above).
    MenuResult Key(MenuKey key);
    // Alt and `letter`: opens the drop-up whose title starts with it, case
    // aside (the next one after the open one when several do); not consumed
    // when none does.
    MenuResult Mnemonic(char letter);
    // The item the keys have marked in the open drop-up, -1 when none.
    int MarkedItem() const { return hot_; }
    // Moves the open drop-up's items by `items` (positive: towards its
    // last item), within its ends; does nothing when all items show.
    MenuResult Scroll(int items);

    bool IsOpen() const { return open_ >= 0; }
    int OpenIndex() const { return open_; }
    void Close() { open_ = -1; hot_ = -1; first_ = 0; }
    // Opens drop-up `index`, e.g. again after one of its items replaced its
    // list; ignored for an index out of range.
    void Open(int index);

    // Layout, for painting and for tests.
    MenuRect Bar() const { return MenuRect{0, top_, width_, kHeight}; }
    MenuRect TitleRect(int dropUp) const;
    MenuRect ButtonRect(int button) const;
    MenuRect LevelMeterRect() const;
    // The open drop-up's panel (empty when none is open) and its item rows.
    MenuRect DropUpRect() const;
    // An item's row in the open drop-up; empty when it is scrolled out of view.
    MenuRect ItemRect(int item) const;
    // The arrow rows of a scrolling drop-up (empty when it does not scroll)
    // and its first shown item.
    MenuRect ScrollUpRect() const;
    MenuRect ScrollDownRect() const;
    int FirstShownItem() const { return first_; }
    // The item of the open drop-up at (x, y), -1 when none (separators
    // included: they are not items one can choose).
    int ItemAt(int x, int y) const;

    // Paints the bar into a surface of width x kHeight (band coordinates).
    void PaintBar(const SurfaceView& band) const;
    // Paints the open drop-up into a surface of at least DropUpRect()'s size,
    // with the panel's top-left corner at (0, 0).
    void PaintDropUp(const SurfaceView& panel) const;

private:
    void Layout();
    void CacheGlyphs() const;
    bool Scrolls() const;
    int ShownItems() const;  // items from first_ that fit between the arrows
    int LastFirst() const;   // the largest first_ that still fills the panel
    int TextWidth(const std::string& s) const;
    int KeyColumnWidth() const;  // the widest key label of the open drop-up
    void OpenMarked(int index);  // opens with the first item marked
    void TellOpening(int index);  // the open listeners
    void Mark(int from, int step);  // the next item from `from`, by step +1 or -1
    void DrawLabel(const SurfaceView& s, const std::string& label, int left, int bottom,
                   uint16_t colour) const;

    int width_;
    int top_;
    const TtfText* text_ = nullptr;
    std::vector<DropUp> dropUps_;
    std::vector<ToolButton> buttons_;
    std::vector<MenuRect> titles_;
    int levelWidth_ = 0;     // asked for
    int meterWidth_ = 0;     // given, after the titles (Layout)
    int titlePadding_ = 8;   // each side of a title's text (Layout)
    LevelPainter levelPainter_;
    int open_ = -1;  // index of the open drop-up
    int hot_ = -1;   // item under the pointer in the open drop-up
    int first_ = 0;  // first item shown in the open drop-up
    bool keyboard_ = false;  // the keys drive the open drop-up
    TickSource tickSource_;
    std::vector<OpenListener> openListeners_;
};

}  // namespace qx
