// Every key of the command table is in the manual's tables of keys and in
// the manual page's KEYS section, written as the menus show it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/menu_bar.h"
#include "resources/command_table.h"

namespace qx {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "Ctrl+Shift+P" as the manual writes it: <kbd>Ctrl</kbd>+<kbd>Shift</kbd>+<kbd>P</kbd>.
std::string Kbd(const std::string& label) {
    std::string out, part;
    for (size_t i = 0; i <= label.size(); ++i) {
        if (i < label.size() && label[i] != '+') {
            part += label[i];
            continue;
        }
        out += (out.empty() ? "" : "+") + std::string("<kbd>") + part + "</kbd>";
        part.clear();
    }
    return out;
}

// The man page's KEYS section with its font changes taken out.
std::string ManKeys(const std::string& page) {
    const size_t from = page.find(".SH KEYS"), to = page.find(".SH", from + 1);
    std::string keys = page.substr(from, to - from), plain;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys.compare(i, 3, "\\fR") == 0 || keys.compare(i, 3, "\\fB") == 0 || keys.compare(i, 3, "\\fI") == 0) {
            i += 2;
            continue;
        }
        plain += keys[i];
    }
    return plain;
}

TEST(KeysDocumented, EveryKeyIsInTheManualAndTheManPage) {
    const std::string manual = Read(QX_TEST_DATA_DIR "/../../docs/Quillorax.htm");
    const std::string man = ManKeys(Read(QX_TEST_DATA_DIR "/../../docs/quillorax.1"));
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(man.empty());
    std::vector<std::string> labels;
    for (const Accelerator& a : kAccelerators) labels.push_back(MenuBar::KeyLabel(a.command));
    for (const char* menuKey : {"F10", "Alt", "Up", "Down", "Left", "Right", "Enter", "Esc"}) labels.push_back(menuKey);
    for (const std::string& label : labels) {
        EXPECT_NE(manual.find(Kbd(label)), std::string::npos) << label << " is not in the manual";
        EXPECT_NE(man.find(label), std::string::npos) << label << " is not in the manual page";
    }
}

}  // namespace
}  // namespace qx
