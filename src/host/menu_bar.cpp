// The menu bar's layout, pointer rules and painting into RGB565 surfaces.
#include "host/menu_bar.h"

#include <algorithm>
#include <cctype>

#include "host/ttf_text.h"
#include "resources/bitmaps.h"
#include "resources/command_table.h"
#include "resources/menu_resource.h"
#include "resources/rgb565.h"

namespace qx {
namespace {

constexpr int kTitlePadding = 8;      // each side of a title's text
constexpr int kFallbackTitleWidth = 60;
constexpr int kMinTitlePadding = 3;   // when many titles share the bar
constexpr int kMinLevelWidth = 14;
constexpr int kItemIndent = 18;       // room for the check mark
constexpr int kItemRightPadding = 12;
constexpr int kKeyGap = 14;           // between the longest label and the key column
constexpr int kKeyRightInset = 6;     // the key labels' right edge from the row's
constexpr int kPanelBorder = 2;       // border plus one row of air
constexpr int kSeparatorGap = 6;      // between toolbar buttons
constexpr int kImageSide = 16;        // one toolbar image

constexpr uint16_t kBarColour = PackRgb565(0x20, 0x24, 0x28);
constexpr uint16_t kBarEdge = PackRgb565(0x58, 0x5C, 0x60);
constexpr uint16_t kTextColour = PackRgb565(0xF0, 0xF0, 0xF0);
constexpr uint16_t kHighlight = PackRgb565(0x28, 0x68, 0xF8);
constexpr uint16_t kPanelColour = PackRgb565(0x30, 0x34, 0x38);
constexpr uint16_t kPanelBorderColour = PackRgb565(0x90, 0x94, 0x98);
constexpr uint16_t kRuleColour = PackRgb565(0x68, 0x6C, 0x70);
constexpr uint16_t kPressedColour = PackRgb565(0x48, 0x4C, 0x50);
constexpr uint16_t kShadow = PackRgb565(0x08, 0x08, 0x08);
constexpr uint16_t kKeyColour = PackRgb565(0xB8, 0xBC, 0xC0);

const char* KeyName(AcceleratorKey key) {
    switch (key) {
        case AcceleratorKey::kA: return "A";
        case AcceleratorKey::kD: return "D";
        case AcceleratorKey::kL: return "L";
        case AcceleratorKey::kN: return "N";
        case AcceleratorKey::kP: return "P";
        case AcceleratorKey::kQ: return "Q";
        case AcceleratorKey::kR: return "R";
        case AcceleratorKey::kS: return "S";
        case AcceleratorKey::kT: return "T";
        case AcceleratorKey::kSpace: return "Space";
        case AcceleratorKey::kF1: return "F1";
        case AcceleratorKey::kF10: return "F10";
        case AcceleratorKey::kF11: return "F11";
        case AcceleratorKey::kUp: return "Up";
        case AcceleratorKey::kDown: return "Down";
        case AcceleratorKey::kLeft: return "Left";
        case AcceleratorKey::kRight: return "Right";
        case AcceleratorKey::kEnter: return "Enter";
        case AcceleratorKey::kEscape: return "Esc";
    }
    return "";
}

const char* ModifierPrefix(AcceleratorModifiers modifiers) {
    switch (modifiers) {
        case AcceleratorModifiers::kCtrl: return "Ctrl+";
        case AcceleratorModifiers::kCtrlShift: return "Ctrl+Shift+";
        case AcceleratorModifiers::kShift: return "Shift+";
        default: return "";
    }
}

void Fill(const SurfaceView& s, int x, int y, int w, int h, uint16_t colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, s.width), y1 = std::min(y + h, s.height);
    for (int row = y0; row < y1; ++row) {
        std::fill(s.pixels + row * s.width + x0, s.pixels + row * s.width + std::max(x0, x1),
                  colour);
    }
}

std::vector<DropUp> MainMenuDropUps() {
    std::vector<DropUp> list;
    for (const MenuResourcePopup& popup : MainMenu) {
        DropUp d;
        d.title = popup.title;
        for (int i = 0; i < popup.itemCount; ++i) {
            const MenuResourceItem& item = popup.items[i];
            d.items.push_back(MenuItem{item.label ? item.label : "", item.command, false});
        }
        list.push_back(std::move(d));
    }
    return list;
}

// The toolbar of the menu bar: the pause check button and the cross.
std::vector<ToolButton> MainToolbar() {
    return {ToolButton{0, commands::kPause, true, false},
            ToolButton{1, commands::kClose, false, false}};
}

}  // namespace

MenuBar::MenuBar(int width, int top) : width_(width), top_(top) {
    Configure(MainMenuDropUps(), MainToolbar());
}

void MenuBar::Configure(std::vector<DropUp> dropUps, std::vector<ToolButton> buttons) {
    dropUps_ = std::move(dropUps);
    buttons_ = std::move(buttons);
    Close();
    CacheGlyphs();
    Layout();
}

void MenuBar::InsertDropUp(DropUp dropUp, int index) {
    const int count = static_cast<int>(dropUps_.size());
    if (index < 0 || index > count) index = count;
    dropUps_.insert(dropUps_.begin() + index, std::move(dropUp));
    Close();
    CacheGlyphs();
    Layout();
}

void MenuBar::SetItems(int index, std::vector<MenuItem> items) {
    if (index < 0 || index >= static_cast<int>(dropUps_.size())) return;
    if (open_ == index) Close();
    dropUps_[static_cast<size_t>(index)].items = std::move(items);
    CacheGlyphs();
}

void MenuBar::SetLevelMeter(int width, LevelPainter painter) {
    levelWidth_ = std::max(width, 0);
    levelPainter_ = levelWidth_ > 0 ? std::move(painter) : LevelPainter();
    Layout();  // the titles may leave the meter less room
}

void MenuBar::SetText(const TtfText* text) {
    text_ = text;
    CacheGlyphs();
    Layout();
}

// Labels are UTF-8 (device names come from the system): their glyphs
// beyond Latin-1 are cached when they change, not when they are drawn.
void MenuBar::CacheGlyphs() const {
    if (text_ == nullptr) return;
    for (const DropUp& d : dropUps_) {
        text_->AddGlyphs(TextFont::kDefault, d.title.data(), static_cast<int>(d.title.size()));
        for (const MenuItem& item : d.items) {
            text_->AddGlyphs(TextFont::kDefault, item.label.data(), static_cast<int>(item.label.size()));
        }
    }
}

int MenuBar::TextWidth(const std::string& s) const {
    if (text_ == nullptr || !text_->IsOpen(TextFont::kDefault)) return -1;
    return text_->WidthUtf8(TextFont::kDefault, s.data(), static_cast<int>(s.size()));
}

void MenuBar::Layout() {
    titles_.clear();
    titlePadding_ = kTitlePadding;
    meterWidth_ = levelWidth_;
    // Titles at their natural padding, as long as no title's text reaches the
    // level meter or the buttons. When more titles than that share the bar,
    // every title gets the same narrower padding and the meter takes what is
    // left, down to kMinLevelWidth.
    const int right = buttons_.empty() ? width_ : ButtonRect(0).x - kSeparatorGap;
    int texts = 0;
    bool measured = true;
    for (const DropUp& d : dropUps_) {
        const int text = TextWidth(d.title);
        measured = measured && text >= 0;
        texts += std::max(text, 0);
    }
    const int n = static_cast<int>(dropUps_.size());
    const int meter = levelWidth_ > 0 ? levelWidth_ + 4 : 0;
    if (measured && n > 0 && texts + n * 2 * kTitlePadding > right - meter + kTitlePadding) {
        const int minMeter = levelWidth_ > 0 ? std::min(levelWidth_, kMinLevelWidth) + 4 + 2 : 0;
        titlePadding_ = std::clamp((right - minMeter - texts) / (2 * n), kMinTitlePadding, kTitlePadding);
        if (levelWidth_ > 0) {
            const int titlesEnd = texts + n * 2 * titlePadding_;
            meterWidth_ = std::clamp(right - 4 - 2 - titlesEnd, 0, levelWidth_);
        }
    }
    int x = 0;
    for (const DropUp& d : dropUps_) {
        const int text = TextWidth(d.title);
        const int w = text < 0 ? kFallbackTitleWidth : text + 2 * titlePadding_;
        titles_.push_back(MenuRect{x, top_, w, kHeight});
        x += w;
    }
}

std::string MenuBar::KeyLabel(int command) {
    const Accelerator* a = command != 0 ? AcceleratorOf(command) : nullptr;
    if (a == nullptr) return std::string();
    return std::string(ModifierPrefix(a->modifiers)) + KeyName(a->key);
}

bool MenuBar::ItemChecked(const MenuItem& item) const {
    if (item.IsSeparator()) return false;
    const MenuTick tick = tickSource_ ? tickSource_(item.command) : MenuTick::kOwn;
    return tick == MenuTick::kOwn ? item.checked : tick == MenuTick::kOn;
}

void MenuBar::SetChecked(int command, bool on) {
    for (ToolButton& b : buttons_) {
        if (b.command == command) b.checked = on;
    }
    for (DropUp& d : dropUps_) {
        for (MenuItem& item : d.items) {
            if (!item.IsSeparator() && item.command == command) item.checked = on;
        }
    }
}

bool MenuBar::Checked(int command) const {
    for (const ToolButton& b : buttons_) {
        if (b.command == command) return b.checked;
    }
    for (const DropUp& d : dropUps_) {
        for (const MenuItem& item : d.items) {
            if (!item.IsSeparator() && item.command == command) return ItemChecked(item);
        }
    }
    return false;
}

MenuRect MenuBar::TitleRect(int dropUp) const {
    if (dropUp < 0 || dropUp >= static_cast<int>(titles_.size())) return MenuRect{};
    return titles_[static_cast<size_t>(dropUp)];
}

// Buttons from the right edge leftwards, each preceded by a separator gap:
// | gap | button 0 | gap | button 1 |
MenuRect MenuBar::ButtonRect(int button) const {
    const int count = static_cast<int>(buttons_.size());
    if (button < 0 || button >= count) return MenuRect{};
    const int fromRight = count - button;  // 1 for the last button
    const int x = width_ - fromRight * kButtonWidth - (fromRight - 1) * kSeparatorGap;
    return MenuRect{x, top_ + 1, kButtonWidth, kHeight - 2};
}

MenuRect MenuBar::LevelMeterRect() const {
    if (levelWidth_ <= 0 || meterWidth_ <= 0) return MenuRect{};
    const int right = buttons_.empty() ? width_ : ButtonRect(0).x - kSeparatorGap;
    return MenuRect{right - 4 - meterWidth_, top_ + 6, meterWidth_, kHeight - 12};
}

namespace {

int RowHeight(const MenuItem& item) { return item.IsSeparator() ? MenuBar::kSeparatorHeight : MenuBar::kItemHeight; }

}  // namespace

bool MenuBar::Scrolls() const {
    if (!IsOpen()) return false;
    int height = 2 * kPanelBorder;
    for (const MenuItem& item : dropUps_[static_cast<size_t>(open_)].items) height += RowHeight(item);
    return height > top_;
}

// Rows between the two arrows: the panel (the picture's height) less its
// border and the arrows.
int MenuBar::ShownItems() const {
    const std::vector<MenuItem>& items = dropUps_[static_cast<size_t>(open_)].items;
    int room = top_ - 2 * kPanelBorder - 2 * kItemHeight;
    int shown = 0;
    for (size_t i = static_cast<size_t>(first_); i < items.size() && room >= RowHeight(items[i]); ++i) {
        room -= RowHeight(items[i]);
        ++shown;
    }
    return std::max(shown, 1);
}

int MenuBar::LastFirst() const {
    const std::vector<MenuItem>& items = dropUps_[static_cast<size_t>(open_)].items;
    int room = top_ - 2 * kPanelBorder - 2 * kItemHeight;
    int first = static_cast<int>(items.size());
    while (first > 0 && room >= RowHeight(items[static_cast<size_t>(first - 1)])) {
        room -= RowHeight(items[static_cast<size_t>(first - 1)]);
        --first;
    }
    return std::min(first, static_cast<int>(items.size()) - 1);
}

int MenuBar::KeyColumnWidth() const {
    if (!IsOpen()) return 0;
    int widest = 0;
    for (const MenuItem& item : dropUps_[static_cast<size_t>(open_)].items) {
        if (!item.IsSeparator()) widest = std::max(widest, TextWidth(KeyLabel(item.command)));
    }
    return widest;
}

MenuRect MenuBar::DropUpRect() const {
    if (!IsOpen()) return MenuRect{};
    const DropUp& d = dropUps_[static_cast<size_t>(open_)];
    int widest = 0, height = 2 * kPanelBorder;
    for (const MenuItem& item : d.items) {
        if (!item.IsSeparator()) widest = std::max(widest, std::max(TextWidth(item.label), 40));
        height += RowHeight(item);
    }
    const int keys = KeyColumnWidth();
    if (keys > 0) widest += kKeyGap + keys;
    const MenuRect title = TitleRect(open_);
    const int w = std::min(width_, std::max(title.w, kItemIndent + widest + kItemRightPadding +
                                                         2 * kPanelBorder));
    const int x = std::max(0, std::min(title.x, width_ - w));
    const int h = std::min(height, top_);  // taller ones scroll
    return MenuRect{x, top_ - h, w, h};
}

MenuRect MenuBar::ScrollUpRect() const {
    if (!Scrolls()) return MenuRect{};
    const MenuRect panel = DropUpRect();
    return MenuRect{panel.x + kPanelBorder, panel.y + kPanelBorder, panel.w - 2 * kPanelBorder, kItemHeight};
}

MenuRect MenuBar::ScrollDownRect() const {
    if (!Scrolls()) return MenuRect{};
    const MenuRect panel = DropUpRect();
    return MenuRect{panel.x + kPanelBorder, panel.y + panel.h - kPanelBorder - kItemHeight,
                    panel.w - 2 * kPanelBorder, kItemHeight};
}

MenuRect MenuBar::ItemRect(int item) const {
    if (!IsOpen()) return MenuRect{};
    const DropUp& d = dropUps_[static_cast<size_t>(open_)];
    if (item < 0 || item >= static_cast<int>(d.items.size())) return MenuRect{};
    const bool scrolls = Scrolls();
    if (scrolls && (item < first_ || item >= first_ + ShownItems())) return MenuRect{};
    const MenuRect panel = DropUpRect();
    int y = panel.y + kPanelBorder + (scrolls ? kItemHeight : 0);
    for (int i = scrolls ? first_ : 0; i < item; ++i) y += RowHeight(d.items[static_cast<size_t>(i)]);
    return MenuRect{panel.x + kPanelBorder, y, panel.w - 2 * kPanelBorder, RowHeight(d.items[static_cast<size_t>(item)])};
}

MenuResult MenuBar::Scroll(int items) {
    MenuResult r;
    if (!Scrolls()) return r;
    r.consumed = true;
    const int first = std::clamp(first_ + items, 0, LastFirst());
    if (first != first_) {
        first_ = first;
        hot_ = -1;
        r.repaint = true;
    }
    return r;
}

int MenuBar::ItemAt(int x, int y) const {
    if (!IsOpen() || !DropUpRect().Contains(x, y)) return -1;
    const DropUp& d = dropUps_[static_cast<size_t>(open_)];
    for (int i = 0; i < static_cast<int>(d.items.size()); ++i) {
        if (!d.items[static_cast<size_t>(i)].IsSeparator() && ItemRect(i).Contains(x, y)) return i;
    }
    return -1;
}

MenuResult MenuBar::Press(int x, int y) {
    MenuResult r;
    keyboard_ = false;  // the pointer drives now
    int title = -1;
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        if (titles_[static_cast<size_t>(i)].Contains(x, y)) title = i;
    }
    if (IsOpen()) {
        r.consumed = true;
        r.repaint = true;
        if (ScrollUpRect().Contains(x, y) || ScrollDownRect().Contains(x, y)) {
            const int page = std::max(ShownItems() - 1, 1);
            Scroll(ScrollUpRect().Contains(x, y) ? -page : page);
        } else if (DropUpRect().Contains(x, y)) {
            hot_ = ItemAt(x, y);  // chosen on release
        } else if (title >= 0 && title != open_) {
            TellOpening(title);
            Open(title);
        } else {
            Close();  // a press anywhere else only closes the drop-up
        }
        return r;
    }
    if (!Bar().Contains(x, y)) return r;
    r.consumed = true;
    if (title >= 0) {
        TellOpening(title);
        Open(title);
        r.repaint = true;
        return r;
    }
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        if (!ButtonRect(i).Contains(x, y)) continue;
        ToolButton& b = buttons_[static_cast<size_t>(i)];
        if (b.checkable) {
            b.checked = !b.checked;
            r.repaint = true;
        }
        r.command = b.command;
    }
    return r;
}

MenuResult MenuBar::Release(int x, int y) {
    MenuResult r;
    if (!IsOpen()) return r;
    const int item = ItemAt(x, y);
    if (item < 0) return r;
    r.consumed = true;
    r.repaint = true;
    r.command = dropUps_[static_cast<size_t>(open_)].items[static_cast<size_t>(item)].command;
    Close();
    return r;
}

MenuResult MenuBar::Motion(int x, int y) {
    MenuResult r;
    if (!IsOpen()) return r;
    r.consumed = true;
    const int item = ItemAt(x, y);
    if (item != hot_) {
        hot_ = item;
        r.repaint = true;
    }
    return r;
}

MenuResult MenuBar::Escape() {
    MenuResult r;
    if (!IsOpen()) return r;
    Close();
    r.consumed = true;
    r.repaint = true;
    return r;
}

void MenuBar::Open(int index) {
    if (index < 0 || index >= static_cast<int>(dropUps_.size())) return;
    open_ = index;
    hot_ = -1;
    first_ = 0;
    if (keyboard_) Mark(-1, 1);
}

void MenuBar::OpenMarked(int index) {
    keyboard_ = true;
    if (index != open_) TellOpening(index);
    Open(index);
}

void MenuBar::TellOpening(int index) {
    // The listener may replace the drop-up's items; it is not open yet, so
    // that closes nothing.
    open_ = -1;
    for (const OpenListener& listener : openListeners_) listener(index);
}

void MenuBar::Mark(int from, int step) {
    const std::vector<MenuItem>& items = dropUps_[static_cast<size_t>(open_)].items;
    const int n = static_cast<int>(items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (items[static_cast<size_t>(i)].IsSeparator()) continue;
        hot_ = i;
        if (Scrolls()) {  // bring it into view
            if (hot_ < first_) first_ = hot_;
            while (hot_ >= first_ + ShownItems() && first_ < LastFirst()) ++first_;
        }
        return;
    }
}

MenuResult MenuBar::Key(MenuKey key) {
    MenuResult r;
    const int count = static_cast<int>(dropUps_.size());
    if (count == 0) return r;
    if (!IsOpen()) {
        if (key != MenuKey::kToggle) return r;
        OpenMarked(0);
        r.consumed = r.repaint = true;
        return r;
    }
    r.consumed = r.repaint = true;
    keyboard_ = true;
    const int items = static_cast<int>(dropUps_[static_cast<size_t>(open_)].items.size());
    switch (key) {
        case MenuKey::kToggle:
        case MenuKey::kClose:
            Close();
            break;
        case MenuKey::kUp:
            if (items > 0) Mark(hot_ < 0 ? items : hot_, -1);
            break;
        case MenuKey::kDown:
            if (items > 0) Mark(hot_, 1);
            break;
        case MenuKey::kLeft:
            OpenMarked((open_ + count - 1) % count);
            break;
        case MenuKey::kRight:
            OpenMarked((open_ + 1) % count);
            break;
        case MenuKey::kChoose:
            if (hot_ < 0) break;
            r.command = dropUps_[static_cast<size_t>(open_)].items[static_cast<size_t>(hot_)].command;
            Close();
            break;
    }
    return r;
}

MenuResult MenuBar::Mnemonic(char letter) {
    MenuResult r;
    const int count = static_cast<int>(dropUps_.size());
    const int lower = std::tolower(static_cast<unsigned char>(letter));
    const int start = IsOpen() ? open_ : -1;
    for (int k = 1; k <= count; ++k) {
        const int i = (start + k) % count;
        const std::string& title = dropUps_[static_cast<size_t>(i)].title;
        if (title.empty() || std::tolower(static_cast<unsigned char>(title[0])) != lower) continue;
        OpenMarked(i);
        r.consumed = r.repaint = true;
        return r;
    }
    return r;
}

void MenuBar::DrawLabel(const SurfaceView& s, const std::string& label, int left, int bottom,
                        uint16_t colour) const {
    if (text_ == nullptr) return;
    TextStyle style;
    style.font = TextFont::kDefault;
    style.colour = colour;
    style.opaque = false;
    text_->DrawUtf8(s, label.data(), static_cast<int>(label.size()), left, 0, bottom, style);
}

void MenuBar::PaintBar(const SurfaceView& band) const {
    if (band.pixels == nullptr) return;
    Fill(band, 0, 0, band.width, band.height, kBarColour);
    Fill(band, 0, 0, band.width, 1, kBarEdge);
    const int lineHeight = text_ != nullptr ? text_->LineHeight(TextFont::kDefault) : 0;
    const int baseline = (kHeight + lineHeight) / 2 + 1;
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const MenuRect t = titles_[static_cast<size_t>(i)];
        if (i == open_) Fill(band, t.x, 1, t.w, kHeight - 1, kHighlight);
        DrawLabel(band, dropUps_[static_cast<size_t>(i)].title, t.x + titlePadding_, baseline,
                  kTextColour);
    }
    const BitmapResource* toolbar = FindBitmap(kToolbarBitmap);
    int imagesWide = 0, imagesHigh = 0;
    if (toolbar != nullptr && !BitmapSize(*toolbar, &imagesWide, &imagesHigh)) toolbar = nullptr;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        const ToolButton& b = buttons_[static_cast<size_t>(i)];
        const MenuRect r = ButtonRect(i);
        const int x = r.x, y = r.y - top_;
        // The separator before each button: a thin sunken rule.
        Fill(band, x - kSeparatorGap / 2 - 1, 4, 1, kHeight - 8, kShadow);
        Fill(band, x - kSeparatorGap / 2, 4, 1, kHeight - 8, kBarEdge);
        if (b.checked) {  // pressed in: dark top and left, light bottom and right
            Fill(band, x, y, r.w, r.h, kPressedColour);
            Fill(band, x, y, r.w, 1, kShadow);
            Fill(band, x, y, 1, r.h, kShadow);
            Fill(band, x, y + r.h - 1, r.w, 1, kPanelBorderColour);
            Fill(band, x + r.w - 1, y, 1, r.h, kPanelBorderColour);
        }
        if (toolbar == nullptr || (b.image + 1) * kImageSide > imagesWide) continue;
        const int shift = b.checked ? 1 : 0;
        const int left = x + (r.w - kImageSide) / 2 + shift;
        const int top = y + (r.h - kImageSide) / 2 + shift;
        for (int row = 0; row < kImageSide && row < imagesHigh; ++row) {
            for (int col = 0; col < kImageSide; ++col) {
                const uint16_t p = BitmapPixel565(*toolbar, b.image * kImageSide + col, row);
                const int px = left + col, py = top + row;
                // Black is the images' background: the bar shows through.
                if (p != 0 && px >= 0 && px < band.width && py >= 0 && py < band.height) {
                    band.pixels[py * band.width + px] = p;
                }
            }
        }
    }
    if (levelPainter_) {
        MenuRect area = LevelMeterRect();
        area.y -= top_;
        levelPainter_(band, area);
    }
}

void MenuBar::PaintDropUp(const SurfaceView& panel) const {
    if (!IsOpen() || panel.pixels == nullptr) return;
    const MenuRect r = DropUpRect();
    Fill(panel, 0, 0, r.w, r.h, kPanelBorderColour);
    Fill(panel, 1, 1, r.w - 2, r.h - 2, kPanelColour);
    const int lineHeight = text_ != nullptr ? text_->LineHeight(TextFont::kDefault) : 0;
    const DropUp& d = dropUps_[static_cast<size_t>(open_)];
    if (Scrolls()) {
        // Each arrow row: a small triangle, dim when that end is reached.
        const bool canUp = first_ > 0, canDown = first_ < LastFirst();
        for (const bool up : {true, false}) {
            const MenuRect a = up ? ScrollUpRect() : ScrollDownRect();
            const int cx = a.x - r.x + a.w / 2, cy = a.y - r.y + a.h / 2;
            const uint16_t colour = (up ? canUp : canDown) ? kTextColour : kRuleColour;
            for (int row = 0; row < 4; ++row) {
                const int half = up ? row : 3 - row;
                Fill(panel, cx - half, cy - 2 + row, 2 * half + 1, 1, colour);
            }
        }
    }
    for (int i = 0; i < static_cast<int>(d.items.size()); ++i) {
        const MenuItem& item = d.items[static_cast<size_t>(i)];
        const MenuRect ir = ItemRect(i);
        if (ir.h == 0) continue;  // scrolled out of view
        const int x = ir.x - r.x, y = ir.y - r.y;
        if (item.IsSeparator()) {
            Fill(panel, x + 4, y + kSeparatorHeight / 2, ir.w - 8, 1, kRuleColour);
            continue;
        }
        if (i == hot_) Fill(panel, x, y, ir.w, ir.h, kHighlight);
        if (ItemChecked(item)) {  // a small tick in the indent
            static const int kTick[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3},
                                           {5, 2}, {6, 1}, {7, 0}};
            for (const auto& p : kTick) {
                Fill(panel, x + 5 + p[0], y + 5 + p[1], 1, 2, kTextColour);
            }
        }
        const int baseline = y + (kItemHeight + lineHeight) / 2;
        DrawLabel(panel, item.label, x + kItemIndent, baseline, kTextColour);
        const std::string key = KeyLabel(item.command);
        const int keyWidth = key.empty() ? -1 : TextWidth(key);
        if (keyWidth >= 0) {  // right-aligned in the key column
            DrawLabel(panel, key, x + ir.w - kKeyRightInset - keyWidth, baseline, i == hot_ ? kTextColour : kKeyColour);
        }
    }
}

}  // namespace qx
