#include "Application.h"
#include "Catalog.h"
#include "CommandLine.h"

#include <QApplication>
#include <QFont>

#include <clocale>
#include <cstdio>
#include <unistd.h>

namespace {

// The folder the tool was started from (start-up moves to the program's own);
// empty when it cannot be determined.
std::string currentDirectory() {
    std::string dir(4096, '\0');
    if (!::getcwd(dir.data(), dir.size()))
        return {};
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    return dir;
}

int answer(const char* text, std::FILE* to, int code) {
    std::fputs(text, to);
    return std::fflush(to) == 0 && !std::ferror(to) ? code : 2;
}

} // namespace

int main(int argc, char** argv) {
    using jiaoyan::app::CommandLine;
    // Chosen before anything can fail: the fatal report must not allocate to choose it.
    jiaoyan::Catalog::load();
    const CommandLine line = jiaoyan::app::parseCommandLine(argc, argv, currentDirectory());
    switch (line.action) {
    case CommandLine::Action::Help:
        return answer(jiaoyan::Catalog::text(jiaoyan::app::kCommandLineUsage), stdout, 0);
    case CommandLine::Action::Version: return answer("jiaoyan " JIAOYAN_VERSION "\n", stdout, 0);
    case CommandLine::Action::BadUsage:
        std::fprintf(stderr, "jiaoyan: %s\n", line.problem.c_str());
        return answer(jiaoyan::Catalog::text(jiaoyan::app::kCommandLineUsage), stderr, 64);
    case CommandLine::Action::Open: break;
    }
    for (const std::string& name : line.notFound)
        std::fprintf(stderr, "jiaoyan: %s\n",
                     jiaoyan::fill(jiaoyan::Catalog::text(
                                       "{file}: No such file or directory (the folder it was started "
                                       "from cannot be determined)"),
                                   {{"file", name}})
                         .c_str());
    // A locale the system lacks (LANG=zh_CN.UTF-8 on a system with only C.UTF-8) leaves
    // the C locale's ASCII, in which the window's name reaches the X server garbled.
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    // The arguments were the tool's own: Qt is given none of them.
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("jiaoyan"));
    QApplication::setApplicationVersion(QStringLiteral(JIAOYAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("jiaoyan"));
    // The desktop's GUI font at the size the layout's metrics were made for.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
    const int code = jiaoyan::app::startApplication({}, line.files);
    jiaoyan::app::endApplication(code);
    return code;
}
