#pragma once

// Fills the screen routes of the news and interview screens (called once at start-up).
void registerNewsRoutes();
