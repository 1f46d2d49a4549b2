// Entry point of the vantaris program (window or headless); being written.
int main() { return 0; }
