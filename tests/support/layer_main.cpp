// Linked with one layer's library whole and only the libraries below it: a call from the
// layer into one above it leaves a symbol undefined, and the build fails.
int main() { return 0; }
