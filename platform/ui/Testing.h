#pragma once

// Test support only: tests and benchmarks call it between cases; the
// application never does.

namespace ui {

// Puts the process-wide state of the toolkit back to a fresh start: no first
// responder, the keyboard down, no alerts, no key window, default appearances,
// no screen-load hook, the default screen size, a fresh application object.
// For tests; call with the main loop reset.
void resetUiState();

}  // namespace ui
