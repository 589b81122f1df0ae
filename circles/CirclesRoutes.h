#pragma once

// Fills the screen routes of the forum's screens (called once at start-up).
void registerCirclesRoutes();
