// Placeholder until this part is built.
#include <cstdio>
int main() { std::puts("zorb: the terminal layer is not built yet"); return 2; }
