#pragma once

// Fills the screen routes of the home tab's screens (called once at start-up).
void registerHomeRoutes();
