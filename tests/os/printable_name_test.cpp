// Names and values shown in one-line messages: control characters escaped, the rest kept.
#include "os/printable_name.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(PrintableName, EscapesWhatCouldSteerTheTerminal) {
    struct Case { std::string name, shown; };
    const Case cases[] = {
        {"plain name.wav", "plain name.wav"},
        {"St\xc3\xa9r\xc3\xa9o \xe2\x99\xaa", "St\xc3\xa9r\xc3\xa9o \xe2\x99\xaa"},  // UTF-8 stays
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2Jx\x7f", "\\x1b[2Jx\\x7f"},
        {"csi\xc2\x9b" "2J nel\xc2\x85", "csi\\xc2\\x9b2J nel\\xc2\\x85"},  // C1 controls in UTF-8
        {"\xc2\xa0nbsp \xc2", "\xc2\xa0nbsp \xc2"},  // U+00A0 is not a control; a lone lead byte stays
        {std::string("nul\0in", 6), "nul\\x00in"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace qx
