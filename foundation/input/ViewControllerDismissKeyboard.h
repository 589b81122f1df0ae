#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

// From now on, while the keyboard is shown, a tap on the screen's view ends
// editing in it. The observers hold the screen weakly and are never removed.
void setupForDismissKeyboard(ui::ViewController& screen);
// Ends editing in the screen's view (the tap's action).
void tapAnywhereToDismissKeyboard(ui::ViewController& screen, ui::GestureRecognizer& recognizer);
