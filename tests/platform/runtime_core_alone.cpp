// Linked with every part of the runtime's core and nothing else: the core
// needs no display, so it must link without the rest of the runtime and Qt.
int main() { return 0; }
