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

// Ends the application before the program ends (before main returns), while
// the screens, the tables they reach and the run loop are whole: every
// request still out is ended unanswered (its closures dropped without a
// call; a page dropped so tells no one), with the downloads, uploads and
// picture loads; then the work waiting on the main loop (answers posted, the
// chat's sends and answers scheduled, timers of playback, recording and
// screens) is dropped; then the screens close and what the subsystems keep
// for the whole run goes, the shared screens, the chat's player and recorder and
// the tables of overlays and hints. Nothing is left for the exit handlers that
// calls back. A launch afterwards (a runner started again in the same
// process) starts afresh.
void endApplication();

// The whole program: load, launch, then the main run loop until the
// application terminates, then its end. Answers the process exit status.
int lunavyMain(int argc, char** argv);
