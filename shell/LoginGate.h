#pragma once
#include "platform/ui/ViewController.h"

// Presents, modally and animated over `presenting`, the remembered-account
// login (or the login screen after a WeChat login, or the landing screen
// when no user record is stored) as the root of a new navigation container.
// `selection` goes to the remembered-account login.
void presentLoginGate(ui::ViewController& presenting, unsigned selection);

// Makes presentLoginGate the login gate of TvTools.
void installLoginGate();
