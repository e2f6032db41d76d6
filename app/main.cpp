// The main block: the application object, then Initialize, CreateForm and Run, in that order.
// Command-line arguments are ignored: Qt is handed only the program's name. A failure while the
// window is created ends the program with the "Application Error" box and exit status 1.
#include "applicationerror.h"
#include "mainunit.h"
#include "tapplication.h"

#include <exception>

int main(int, char* argv[]) {
    char fallbackName[] = "netlocus";
    int qtArgc = 1;
    char* qtArgv[] = {argv[0] ? argv[0] : fallbackName, nullptr};

    int status = 0;
    {
        netlocus::TApplication Application(qtArgc, qtArgv);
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
