// The main block: the application object, then Initialize, CreateForm and Run, in that order.
// Command-line arguments are ignored: Qt is handed only the program's name and the system's
// platform options (qtarguments.h), which look at the desktop session's variables and Qt's own. A
// failure while the window is created ends the program with the "Application Error" box and exit
// status 1. A template on the main window's class, so that a test program can run the same block
// around a window of its own derived from the program's.
#pragma once

#include "app/applicationerror.h"
#include "app/qtarguments.h"
#include "app/tapplication.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace netlocus {

// Runs the program with `MainForm` as its main window and returns its exit status.
template <typename MainForm> int runMainBlock(const char* programName) {
    std::string name = programName ? programName : "netlocus";
    std::vector<std::string> arguments = platformQtArguments(std::getenv);
    std::vector<char*> qtArgv{name.data()};
    for (std::string& argument : arguments)
        qtArgv.push_back(argument.data());
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);

    int status = 0;
    {
        TApplication Application(qtArgc, qtArgv.data());
        MainForm* mainForm = nullptr;
        try {
            Application.Initialize();
            Application.CreateForm(mainForm);
            Application.Run();
        } catch (...) {
            showApplicationError(std::current_exception());
            status = 1;
        }
    }
    return status;
}

} // namespace netlocus
