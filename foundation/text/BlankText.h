#pragma once

#include <string>

// Whether a text shows nothing: it is empty or made only of white space
// (every character Unicode counts as white space: spaces of every width,
// tabs, line ends and the line and paragraph separators) and the invisible
// format characters (the zero-width spaces and joiners, the direction marks,
// embeddings and isolates, the word joiner and the invisible operators, the
// byte order mark). Every place that refuses an empty text refuses such a text.
bool isBlankText(const std::string& text);

// The text without the white space and invisible format characters at its
// two ends (what a search looks for). A malformed byte is kept.
std::string trimmedText(const std::string& text);
