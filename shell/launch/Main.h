#pragma once
#include "platform/core/JsonFwd.h"

// The start-up steps the process runs before the application loop: the
// class-load task of the outside services and the keyboard set-up.
class ThirdPartSevice {
public:
    // Runs once per process (later calls do nothing).
    static void load();
    // Forgets that load ran (tests).
    static void resetForTesting();
};

// Makes an AppDelegate the application's delegate and launches it. The
// caller drives the main run loop afterwards. Answers the launch's answer.
bool launchApplication(const platform::Json& launchOptions);

// The whole program: load, launch, then the main run loop until the
// application terminates. Answers the process exit status.
int lunavyMain(int argc, char** argv);
