#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

// The flow the login gate presents: the remembered-account login (or the login
// screen after a WeChat login, or the landing screen when no user record is
// stored) as the root of a new navigation container. `selection` goes to the
// remembered-account login.
std::shared_ptr<ui::ViewController> makeLoginGate(unsigned selection);

// Fills the login gate route of TvTools with makeLoginGate.
void installLoginGate();
