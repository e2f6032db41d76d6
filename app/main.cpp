// The program's entry: the main block (mainblock.h) with the window TOrvelLumoraNetlocus.
#include "app/mainblock.h"
#include "ui/mainunit.h"

int main(int, char* argv[]) {
    return netlocus::runMainBlock<netlocus::TOrvelLumoraNetlocus>(argv[0]);
}
