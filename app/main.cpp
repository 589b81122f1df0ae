#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("lunavy");
    return 0;
}
