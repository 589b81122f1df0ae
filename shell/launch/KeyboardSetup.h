#pragma once

// Sets up the process-wide keyboard avoidance: on, with the automatic
// toolbar and resigning on a touch outside, except for the chat, comment
// and forum detail screens that place their own input bars.
void configureKeyboardAvoidance();
