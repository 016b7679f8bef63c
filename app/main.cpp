#include <cstdio>
int main() {
    std::puts("Clovo Drifto: the game loop is being built.");
    return 0;
}
