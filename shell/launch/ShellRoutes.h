#pragma once

// Fills the screen routes of the launch and account screens (the login gate
// among them).
void registerShellRoutes();

// Fills every screen route from every subsystem's registration function and
// registers the screens the runner opens by class name. Called at launch;
// calling it again changes nothing.
void registerAllRoutes();
