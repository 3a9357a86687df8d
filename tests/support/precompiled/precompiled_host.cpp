// The target exists to hold its precompiled header; it is built like a suite
// so that the suites can use that header.
int main() {
    return 0;
}
