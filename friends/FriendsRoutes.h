#pragma once

// Fills the screen routes of the friends and groups screens (called once at start-up).
void registerFriendsRoutes();
