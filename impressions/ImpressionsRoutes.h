#pragma once

// Fills the screen routes of the impression screens (called once at start-up).
void registerImpressionsRoutes();
