// The program's entry: the main block (mainblock.h) with the window TOrvelLumoraNetlocus.
#include "mainblock.h"
#include "mainunit.h"

int main(int, char* argv[]) {
    return netlocus::runMainBlock<netlocus::TOrvelLumoraNetlocus>(argv[0]);
}
