#pragma once

#include <string>

// Whether a group subject may be sent: it is not blank (isBlankText). A
// usable subject is sent as it was typed. Creating a group, renaming it and
// the subject screen all ask this.
bool isUsableGroupSubject(const std::string& subject);

// The hint shown when a subject is refused.
std::string refusedGroupSubjectHint();
