// Program entry: selects the run mode from the first argument and nothing else.
#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("Quorvane Lumbrisk\n"
              "Usage: lumbrisk /cmdlineproc <source folder> <file mask> <profile.vxp> "
              "<destination folder> [switches]");
    return 0;
}
