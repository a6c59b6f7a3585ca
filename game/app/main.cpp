#include <cstdio>

int main(int, char**)
{
    std::printf("Palovex %s\n", PALOVEX_VERSION);
    return 0;
}
