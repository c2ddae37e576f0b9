// schichtwart-cli: the window's work on the command line.
#include <cstdio>

int main(int argc, char* argv[])
{
    std::fprintf(stderr, "schichtwart-cli: no commands yet\n");
    return 2;
}
