// A command by number.
int Lock() { return 41202; }
int Rate() { return 44100; }
