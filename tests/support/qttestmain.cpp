// main() for the tests that need Qt: GoogleTest inside a QApplication (on the platform that the
// harness sets, offscreen), which lives until every test has run and the test objects are gone.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
