// Fine: the table itself.
constexpr int kAbout = 40003;
