/*
 * Checks that a group subject is not blank and gives the localized hint shown when one is refused.
 */
#include "friends/groupsettings/GroupSubject.h"

#include "foundation/text/BlankText.h"
#include "foundation/text/Localized.h"

bool isUsableGroupSubject(const std::string& subject)
{
    return !isBlankText(subject);
}

std::string refusedGroupSubjectHint()
{
    return Localized("group.create.inputName");
}
