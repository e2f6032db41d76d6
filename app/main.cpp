// The main block: the application object, then Initialize, CreateForm and Run, in that order.
// Command-line arguments are ignored: Qt is handed only the program's name and the system's
// platform options (qtarguments.h), which look at the desktop session's variables and Qt's own. A
// failure while the window is created ends the program with the "Application Error" box and exit
// status 1.
#include "applicationerror.h"
#include "mainunit.h"
#include "qtarguments.h"
#include "tapplication.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int, char* argv[]) {
    std::string name = argv[0] ? argv[0] : "netlocus";
    std::vector<std::string> arguments = netlocus::platformQtArguments(std::getenv);
    std::vector<char*> qtArgv{name.data()};
    for (std::string& argument : arguments)
        qtArgv.push_back(argument.data());
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);

    int status = 0;
    {
        netlocus::TApplication Application(qtArgc, qtArgv.data());
        netlocus::TOrvelLumoraNetlocus* OrvelLumoraNetlocus = nullptr;
        try {
            Application.Initialize();
            Application.CreateForm(OrvelLumoraNetlocus);
            Application.Run();
        } catch (...) {
            netlocus::showApplicationError(std::current_exception());
            status = 1;
        }
    }
    return status;
}
