#pragma once

#include <string>

// Whether a text shows nothing: it is empty or made only of white space
// (spaces of every width, tabs, line ends) and the invisible zero-width
// characters. Composers send no such text.
bool isBlankText(const std::string& text);
