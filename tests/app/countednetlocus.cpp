// netlocus-counted: the program as it ships, main block and window, with one addition for the
// tests that reconcile what reached the host with what the window got: the window's endpoint
// events are counted (windowcounts.h) and the counts written on standard error once the window,
// and with it the endpoint, is destroyed. So the lines also prove that the window was torn down
// before the process ended. Built beside the program for tests only; never installed.
#include "app/mainblock.h"
#include "tests/support/windowcounts.h"
#include "ui/mainunit.h"

#include <QObject>
#include <cstdio>

namespace {

class CountedNetlocus : public netlocus::TOrvelLumoraNetlocus {
public:
    CountedNetlocus() {
        const auto counts = netlocus::test::countWindowEvents(*this);
        // QObject's destruction, after the window's own: the endpoint is closed and its
        // threads are joined, so no event can follow.
        QObject::connect(this, &QObject::destroyed, [counts] {
            std::fputs(netlocus::test::countLines(*counts).c_str(), stderr);
            std::fflush(stderr);
        });
    }
};

} // namespace

int main(int, char* argv[]) {
    return netlocus::runMainBlock<CountedNetlocus>(argv[0]);
}
