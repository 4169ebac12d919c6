// gtest main for widget tests: one QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

// Qt keeps fontconfig's patterns for the life of the process and never hands them back;
// a test that ends the program through its own exit path would otherwise report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
