#pragma once

#include <string>

// Whether a group subject may be sent: it is neither empty nor made only of
// blanks (spaces, tabs, line breaks, the full-width and the other Unicode
// spaces). A usable subject is sent as it was typed.
bool isUsableGroupSubject(const std::string& subject);

// The hint shown when a subject is refused.
std::string refusedGroupSubjectHint();
