// The menu bar without a window: layout in logical coordinates, drop-ups that
// open upwards, the command each item and button sends, and the hooks for a
// further drop-up and a level meter.
#include "host/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ttf_text.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"

namespace qx {
namespace {

constexpr int kTop = kPictureHeight;
constexpr int kItemIndentForTest = 18;  // the room the tick takes before a label

bool IsPresetCommandForTest(int command) {
    return command == commands::kGuitar || command == commands::kViolin || command == commands::kViola ||
           command == commands::kCello;
}

struct Centre {
    int x, y;
};
Centre Mid(const MenuRect& r) { return Centre{r.x + r.w / 2, r.y + r.h / 2}; }

// Clicks (press and release at the same point), returning the command sent.
int Click(MenuBar& bar, Centre c) {
    const MenuResult down = bar.Press(c.x, c.y);
    const MenuResult up = bar.Release(c.x, c.y);
    return down.command != 0 ? down.command : up.command;
}

// Every item of drop-up `index` in order: its command, or 0 for a separator.
std::vector<int> ItemCommands(MenuBar& bar, int index) {
    bar.Press(Mid(bar.TitleRect(index)).x, Mid(bar.TitleRect(index)).y);
    std::vector<int> out;
    const MenuRect panel = bar.DropUpRect();
    for (int i = 0; i < static_cast<int>(bar.DropUps()[static_cast<size_t>(index)].items.size()); ++i) {
        const MenuRect r = bar.ItemRect(i);
        EXPECT_GE(r.y, panel.y);
        EXPECT_LE(r.y + r.h, panel.y + panel.h);
        const int item = bar.ItemAt(Mid(r).x, Mid(r).y);
        out.push_back(item < 0 ? 0 : bar.DropUps()[static_cast<size_t>(index)].items[static_cast<size_t>(item)].command);
    }
    bar.Escape();
    return out;
}

TEST(MenuBar, DropUpsHoldMenu102AndOpenUpwardsOverThePicture) {
    MenuBar bar(kPictureWidth, kTop);
    ASSERT_EQ(bar.DropUps().size(), 2u);
    EXPECT_EQ(bar.DropUps()[0].title, "Instrument");
    EXPECT_EQ(bar.DropUps()[1].title, "Help");
    EXPECT_EQ(ItemCommands(bar, 0),
              (std::vector<int>{commands::kGuitar, commands::kViolin, commands::kViola, commands::kCello,
                                commands::kCustom1, commands::kCustom2, commands::kGeneral, 0, commands::kSinging, 0,
                                commands::kInfo}));
    EXPECT_EQ(ItemCommands(bar, 1), (std::vector<int>{commands::kAbout, 0, commands::kManual}));

    for (int i = 0; i < 2; ++i) {
        const MenuRect title = bar.TitleRect(i);
        EXPECT_EQ(title.y, kTop);
        bar.Press(Mid(title).x, Mid(title).y);
        const MenuRect panel = bar.DropUpRect();
        EXPECT_EQ(panel.y + panel.h, kTop) << "its bottom edge stands on the bar";
        EXPECT_GE(panel.y, 0);
        EXPECT_GE(panel.x, 0);
        EXPECT_LE(panel.x + panel.w, kPictureWidth);
        bar.Escape();
    }
}

TEST(MenuBar, ItemsAreChosenOnReleaseByClickOrByDraggingFromTheTitle) {
    MenuBar bar(kPictureWidth, kTop);
    const Centre instrument = Mid(bar.TitleRect(0)), help = Mid(bar.TitleRect(1));
    EXPECT_EQ(Click(bar, instrument), 0);
    EXPECT_TRUE(bar.IsOpen()) << "releasing on the title keeps it open";
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(1))), commands::kViolin);
    EXPECT_FALSE(bar.IsOpen());

    bar.Press(help.x, help.y);  // press on "Help", drag up to "Manual", let go
    EXPECT_TRUE(bar.Motion(Mid(bar.ItemRect(2)).x, Mid(bar.ItemRect(2)).y).repaint);
    EXPECT_EQ(bar.Release(Mid(bar.ItemRect(2)).x, Mid(bar.ItemRect(2)).y).command, commands::kManual);

    // A separator chooses nothing and keeps the drop-up open.
    Click(bar, help);
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(1))), 0);
    EXPECT_TRUE(bar.IsOpen());
    // The other title switches; the same title, or any other press, closes.
    EXPECT_TRUE(bar.Press(instrument.x, instrument.y).consumed);
    EXPECT_EQ(bar.OpenIndex(), 0);
    bar.Press(instrument.x, instrument.y);
    EXPECT_FALSE(bar.IsOpen());
    Click(bar, instrument);
    const MenuResult picture = bar.Press(10, 10);  // outside the panel: not a tap
    EXPECT_TRUE(picture.consumed);
    EXPECT_EQ(picture.command, 0);
    EXPECT_FALSE(bar.IsOpen());
    EXPECT_FALSE(bar.Press(10, 10).consumed) << "with no drop-up open, the picture is the picture's";
}

TEST(MenuBar, PauseIsACheckButtonAndCloseAPushButton) {
    MenuBar bar(kPictureWidth, kTop);
    const MenuRect pause = bar.ButtonRect(0), close = bar.ButtonRect(1);
    EXPECT_EQ(close.x + close.w, kPictureWidth);
    EXPECT_LT(pause.x + pause.w, close.x) << "a separator between them";
    EXPECT_GT(pause.x, bar.TitleRect(1).x + bar.TitleRect(1).w);
    EXPECT_EQ(Click(bar, Mid(pause)), commands::kPause);
    EXPECT_TRUE(bar.Checked(commands::kPause));
    EXPECT_EQ(Click(bar, Mid(pause)), commands::kPause);
    EXPECT_FALSE(bar.Checked(commands::kPause));
    EXPECT_EQ(Click(bar, Mid(close)), commands::kClose);
    EXPECT_FALSE(bar.Checked(commands::kClose));
    bar.SetChecked(commands::kPause, true);  // as the application does for freeze and taps
    EXPECT_TRUE(bar.Checked(commands::kPause));
    // The bar's empty middle is the bar's, and does nothing.
    const MenuResult gap = bar.Press(pause.x - 20, kTop + 13);
    EXPECT_TRUE(gap.consumed);
    EXPECT_EQ(gap.command, 0);
}

TEST(MenuBar, AThirdDropUpAndALevelMeterFitBetweenTitlesAndButtons) {
    TtfText text;
    text.Open();  // real widths when the fonts are there, fixed ones when not
    MenuBar bar(kPictureWidth, kTop);
    bar.SetText(&text);
    bar.InsertDropUp(DropUp{"Input", {{"Default", 50001, true}, {"", 0, false}, {"Auto gain", 50002, false}}}, 1);
    ASSERT_EQ(bar.DropUps().size(), 3u);
    EXPECT_EQ(bar.DropUps()[1].title, "Input");
    EXPECT_EQ(bar.TitleRect(1).x, bar.TitleRect(0).x + bar.TitleRect(0).w);
    EXPECT_EQ(bar.TitleRect(2).x, bar.TitleRect(1).x + bar.TitleRect(1).w);
    Click(bar, Mid(bar.TitleRect(1)));
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(2))), 50002);
    EXPECT_TRUE(bar.Checked(50001));
    EXPECT_EQ(Click(bar, Mid(bar.TitleRect(2))), 0);
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(2))), commands::kManual) << "Help moved, and still works";
    Click(bar, Mid(bar.TitleRect(1)));
    bar.SetItems(1, {{"USB microphone", 50003, false}});  // the devices changed
    EXPECT_FALSE(bar.IsOpen());
    Click(bar, Mid(bar.TitleRect(1)));
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(0))), 50003);

    MenuRect painted{};
    bar.SetLevelMeter(16, [&](const SurfaceView&, const MenuRect& area) { painted = area; });
    const MenuRect meter = bar.LevelMeterRect();
    EXPECT_EQ(meter.w, 16);
    EXPECT_GE(meter.x, bar.TitleRect(2).x + bar.TitleRect(2).w) << "room after the titles";
    EXPECT_LT(meter.x + meter.w, bar.ButtonRect(0).x);
    std::vector<uint16_t> band(static_cast<size_t>(kPictureWidth) * MenuBar::kHeight);
    bar.PaintBar(SurfaceView{band.data(), kPictureWidth, MenuBar::kHeight});
    EXPECT_EQ(painted.x, meter.x);
    EXPECT_EQ(painted.y, meter.y - kTop) << "band coordinates";
}

// A drop-up taller than the picture (many capture devices) fills the
// picture's height and scrolls; every item, the last ones included, can be
// brought into view and chosen, and no shown row leaves the panel.
TEST(MenuBar, ATallDropUpScrollsSoThatEveryItemCanBeChosen) {
    MenuBar bar(kPictureWidth, kTop);
    std::vector<MenuItem> items;
    for (int i = 0; i < 20; ++i) items.push_back(MenuItem{"Device " + std::to_string(i), 60000 + i, false});
    items.push_back(MenuItem{});
    for (int i = 0; i < 5; ++i) items.push_back(MenuItem{"Gain " + std::to_string(i), 61000 + i, false});
    bar.InsertDropUp(DropUp{"Input", items});
    const int input = static_cast<int>(bar.DropUps().size()) - 1;
    const Centre title = Mid(bar.TitleRect(input));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (items[static_cast<size_t>(i)].IsSeparator()) continue;
        SCOPED_TRACE(items[static_cast<size_t>(i)].label);
        Click(bar, title);
        ASSERT_TRUE(bar.IsOpen());
        const MenuRect panel = bar.DropUpRect();
        EXPECT_EQ(panel.y, 0);
        EXPECT_EQ(panel.y + panel.h, kTop);
        for (int presses = 0; bar.ItemRect(i).h == 0 && presses < 10; ++presses) {
            EXPECT_EQ(Click(bar, Mid(bar.ScrollDownRect())), 0);
            ASSERT_TRUE(bar.IsOpen()) << "an arrow scrolls, and keeps the drop-up open";
        }
        const MenuRect r = bar.ItemRect(i);
        EXPECT_GE(r.y, bar.ScrollUpRect().y + bar.ScrollUpRect().h);
        EXPECT_LE(r.y + r.h, bar.ScrollDownRect().y);
        EXPECT_EQ(Click(bar, Mid(r)), items[static_cast<size_t>(i)].command);
        EXPECT_FALSE(bar.IsOpen());
    }
    // The wheel moves by single items, within the ends.
    Click(bar, title);
    EXPECT_EQ(bar.FirstShownItem(), 0);
    EXPECT_TRUE(bar.Scroll(-1).consumed);
    EXPECT_EQ(bar.FirstShownItem(), 0);
    bar.Scroll(1);
    EXPECT_EQ(bar.FirstShownItem(), 1);
    bar.Scroll(100);
    const int last = static_cast<int>(items.size()) - 1;
    EXPECT_GT(bar.ItemRect(last).h, 0);
    EXPECT_FALSE(bar.Scroll(1).repaint) << "no scrolling past the last item";
    // A drop-up that fits has no arrows.
    Click(bar, Mid(bar.TitleRect(0)));
    EXPECT_EQ(bar.ScrollUpRect().h, 0);
    EXPECT_EQ(bar.ScrollDownRect().h, 0);
}

// Four titles and the 28-pixel level meter do not fit at the natural
// padding: the titles pack closer, the meter takes what is left, and
// nothing runs under the buttons. Three titles keep their layout.
TEST(MenuBar, AFourthDropUpPacksTheTitlesCloser) {
    TtfText text;
    ASSERT_TRUE(text.Open().IsOk()) << "the fonts the project installs";
    MenuBar bar(kPictureWidth, kTop);
    bar.SetText(&text);
    bar.InsertDropUp(DropUp{"Input", {{"Default", 50001, true}}}, -1);
    bar.SetLevelMeter(28, [](const SurfaceView&, const MenuRect&) {});
    const MenuRect third = bar.TitleRect(2);
    const MenuRect meter = bar.LevelMeterRect();
    EXPECT_EQ(meter.w, 28) << "three titles: as before";

    bar.InsertDropUp(DropUp{"Tuning", {{"Key: C", 50002, false}}}, -1);
    const MenuRect fourth = bar.TitleRect(3);
    EXPECT_LT(bar.TitleRect(2).w, third.w);
    EXPECT_GT(fourth.w, 0);
    const MenuRect packed = bar.LevelMeterRect();
    EXPECT_GE(packed.w, 14);
    EXPECT_GE(packed.x, fourth.x + fourth.w);
    EXPECT_LE(packed.x + packed.w, bar.ButtonRect(0).x);
    EXPECT_EQ(Click(bar, Mid(fourth)), 0);
    EXPECT_EQ(Click(bar, Mid(bar.ItemRect(0))), 50002);
}

TEST(MenuBar, PaintingShowsTheButtonImagesTheCheckAndTheOpenDropUp) {
    MenuBar bar(kPictureWidth, kTop);
    std::vector<uint16_t> band(static_cast<size_t>(kPictureWidth) * MenuBar::kHeight);
    const SurfaceView view{band.data(), kPictureWidth, MenuBar::kHeight};
    const MenuRect pause = bar.ButtonRect(0);
    auto at = [&](int x, int y) { return band[static_cast<size_t>(y - kTop) * kPictureWidth + x]; };
    bar.PaintBar(view);
    const int imageX = pause.x + 4, imageY = pause.y + (pause.h - 16) / 2;
    EXPECT_EQ(at(imageX + 3, imageY + 5), 0x0410) << "teal pause bar";  // column 3 of the image
    const uint16_t plain = at(pause.x + 1, pause.y + 1);
    bar.SetChecked(commands::kPause, true);
    bar.PaintBar(view);
    EXPECT_NE(at(pause.x + 1, pause.y + 1), plain) << "the checked button looks pressed in";

    Click(bar, Mid(bar.TitleRect(1)));
    const MenuRect panel = bar.DropUpRect();
    std::vector<uint16_t> pixels(static_cast<size_t>(panel.w) * panel.h);
    bar.Motion(Mid(bar.ItemRect(0)).x, Mid(bar.ItemRect(0)).y);
    bar.PaintDropUp(SurfaceView{pixels.data(), panel.w, panel.h});
    const MenuRect about = bar.ItemRect(0), manual = bar.ItemRect(2);
    auto panelAt = [&](const MenuRect& r) {
        return pixels[static_cast<size_t>(r.y - panel.y + 1) * panel.w + (r.x - panel.x + r.w - 2)];
    };
    EXPECT_NE(panelAt(about), panelAt(manual)) << "the item under the pointer is highlighted";
}

// The keyboard: F10 opens the first drop-up with its first item marked,
// Up and Down move the mark over the items (never onto a separator,
// wrapping at the ends), Left and Right open the neighbours, Enter chooses,
// Escape and F10 close; Alt and a letter open the title of that letter, the
// next one of two that share it.
TEST(MenuBar, TheKeysOpenMoveChooseAndClose) {
    MenuBar bar(kPictureWidth, kTop);
    bar.InsertDropUp(DropUp{"Input", {{"Default", 50001, true}}}, -1);
    EXPECT_FALSE(bar.Key(MenuKey::kDown).consumed) << "no drop-up open: the arrows are not the menu's";
    EXPECT_TRUE(bar.Key(MenuKey::kToggle).repaint);
    ASSERT_EQ(bar.OpenIndex(), 0);
    EXPECT_EQ(bar.MarkedItem(), 0);  // Guitar
    for (int i = 0; i < 6; ++i) bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.MarkedItem(), 6);  // General
    bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.MarkedItem(), 8) << "over the separator to Singing";
    bar.Key(MenuKey::kDown);
    bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.MarkedItem(), 0) << "from Info round to Guitar";
    bar.Key(MenuKey::kUp);
    EXPECT_EQ(bar.MarkedItem(), 10) << "and back to Info";
    EXPECT_EQ(bar.Key(MenuKey::kChoose).command, commands::kInfo);
    EXPECT_FALSE(bar.IsOpen());

    bar.Key(MenuKey::kToggle);
    bar.Key(MenuKey::kRight);
    EXPECT_EQ(bar.OpenIndex(), 1);
    EXPECT_EQ(bar.MarkedItem(), 0);  // About
    bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.Key(MenuKey::kChoose).command, commands::kManual);
    bar.Key(MenuKey::kToggle);
    bar.Key(MenuKey::kLeft);
    EXPECT_EQ(bar.OpenIndex(), 2) << "from the first round to the last";
    EXPECT_TRUE(bar.Key(MenuKey::kClose).consumed);
    EXPECT_FALSE(bar.IsOpen());

    EXPECT_EQ(bar.Mnemonic('h').consumed, true);
    EXPECT_EQ(bar.OpenIndex(), 1);
    bar.Mnemonic('I');
    EXPECT_EQ(bar.OpenIndex(), 2) << "Input, after Help";
    bar.Mnemonic('i');
    EXPECT_EQ(bar.OpenIndex(), 0) << "Instrument again";
    EXPECT_FALSE(bar.Mnemonic('x').consumed);
    EXPECT_EQ(bar.OpenIndex(), 0);
    bar.Key(MenuKey::kToggle);
    EXPECT_FALSE(bar.IsOpen());

    // A list its owner replaces while the keys drive it (the Tuning
    // drop-up's second lists) comes back with its first item marked; after
    // a click it does not.
    bar.Mnemonic('i');
    bar.SetItems(0, {{"< Back", 50002, false}, {"", 0, false}, {"Equal", 50003, false}});
    bar.Open(0);
    EXPECT_EQ(bar.MarkedItem(), 0);
    bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.Key(MenuKey::kChoose).command, 50003);
    Click(bar, Mid(bar.TitleRect(0)));
    bar.Open(0);
    EXPECT_EQ(bar.MarkedItem(), -1);
    bar.Close();

    // The open listeners hear the user open a drop-up, by keys or pointer,
    // before it shows; not the owner's Open.
    std::vector<int> heard;
    bar.AddOpenListener([&](int index) { heard.push_back(index); });
    bar.Key(MenuKey::kToggle);
    bar.Key(MenuKey::kRight);
    bar.Mnemonic('i');
    bar.Open(1);
    bar.Close();
    Click(bar, Mid(bar.TitleRect(1)));
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 1}));
}

// The mark scrolls a tall drop-up: wrapping from its first item shows its
// last one.
TEST(MenuBar, TheKeysScrollATallDropUpToTheMarkedItem) {
    MenuBar bar(kPictureWidth, kTop);
    std::vector<MenuItem> items;
    for (int i = 0; i < 30; ++i) items.push_back(MenuItem{"Device " + std::to_string(i), 60000 + i, false});
    bar.InsertDropUp(DropUp{"Input", items}, 0);
    bar.Key(MenuKey::kToggle);
    bar.Key(MenuKey::kUp);
    EXPECT_EQ(bar.MarkedItem(), 29);
    EXPECT_GT(bar.ItemRect(29).h, 0);
    bar.Key(MenuKey::kDown);
    EXPECT_EQ(bar.MarkedItem(), 0);
    EXPECT_EQ(bar.FirstShownItem(), 0);
    EXPECT_EQ(bar.Key(MenuKey::kChoose).command, 60000);
}

// Ticks come from the tick source where it knows the command, from the
// item's own flag where it does not; an item with an accelerator shows its
// key right-aligned in a column the panel makes room for.
TEST(MenuBar, TicksFollowTheirSourceAndItemsShowTheirKeys) {
    EXPECT_EQ(MenuBar::KeyLabel(commands::kAbout), "Ctrl+A");
    EXPECT_EQ(MenuBar::KeyLabel(commands::kManual), "F1");
    EXPECT_EQ(MenuBar::KeyLabel(commands::kLockNote), "L");
    EXPECT_EQ(MenuBar::KeyLabel(commands::kReferenceStep + 2), "Shift+Up");
    EXPECT_EQ(MenuBar::KeyLabel(commands::kGuitar), "");

    TtfText text;
    ASSERT_TRUE(text.Open().IsOk()) << "the fonts the project installs";
    MenuBar bar(kPictureWidth, kTop);
    bar.SetText(&text);
    bar.InsertDropUp(DropUp{"Input", {{"Default", 50001, true}}}, -1);
    int active = commands::kViolin;
    bar.SetTickSource([&](int command) {
        if (IsPresetCommandForTest(command)) return command == active ? MenuTick::kOn : MenuTick::kOff;
        return MenuTick::kOwn;
    });
    EXPECT_TRUE(bar.Checked(commands::kViolin));
    EXPECT_FALSE(bar.Checked(commands::kGuitar));
    EXPECT_TRUE(bar.Checked(50001)) << "the source leaves it to the item";
    active = commands::kCello;
    EXPECT_TRUE(bar.Checked(commands::kCello));
    EXPECT_FALSE(bar.Checked(commands::kViolin));

    bar.Key(MenuKey::kToggle);  // Instrument: the tick on Cello, and no keys
    auto paint = [&bar] {
        const MenuRect panel = bar.DropUpRect();
        std::vector<uint16_t> pixels(static_cast<size_t>(panel.w) * panel.h);
        bar.PaintDropUp(SurfaceView{pixels.data(), panel.w, panel.h});
        return pixels;
    };
    // Pixels of item `i` between columns x0 and x1 of the panel in a text
    // colour (bright green channel: not the panel, not the highlight).
    auto lit = [&bar](const std::vector<uint16_t>& pixels, int i, int x0, int x1) {
        const MenuRect panel = bar.DropUpRect(), r = bar.ItemRect(i);
        int n = 0;
        for (int y = r.y - panel.y; y < r.y - panel.y + r.h; ++y) {
            for (int x = x0; x < x1; ++x) n += ((pixels[static_cast<size_t>(y) * panel.w + x] >> 5) & 0x3F) > 40;
        }
        return n;
    };
    std::vector<uint16_t> instrument = paint();
    EXPECT_GT(lit(instrument, 3, 2, 16), 4) << "Cello's tick";
    EXPECT_EQ(lit(instrument, 1, 2, 16), 0) << "none on Violin";
    const int plainWidth = bar.DropUpRect().w;

    bar.Key(MenuKey::kRight);  // Help: "About  Ctrl+A", "Manual  F1"
    const MenuRect help = bar.DropUpRect();
    EXPECT_GT(help.w, kItemIndentForTest + text.WidthUtf8(TextFont::kDefault, "About", 5) +
                          text.WidthUtf8(TextFont::kDefault, "Ctrl+A", 6));
    std::vector<uint16_t> pixels = paint();
    const int keyColumn = help.w - 8 - text.WidthUtf8(TextFont::kDefault, "Ctrl+A", 6);
    EXPECT_GT(lit(pixels, 0, keyColumn, help.w - 2), 10) << "Ctrl+A at the right of About";
    EXPECT_GT(lit(pixels, 2, help.w - 24, help.w - 2), 5) << "F1 at the right of Manual";
    EXPECT_GT(plainWidth, 0);
}

}  // namespace
}  // namespace qx
