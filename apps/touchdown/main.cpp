// Entry point of the touchdown runner.
#include "apps/touchdown/cli.h"

int main(int argc, char** argv) {
    return touchdown::run_cli(argc, argv);
}
