#pragma once

// Fills the screen routes of the profile and settings screens (called once at start-up).
void registerProfileRoutes();
