#pragma once

#include <string>

// The screen that hosts the questionnaire's steps. A step hands it the
// member number of an avatar tapped in the step's strip, and the screen
// opens that member's profile page.
class ResumeStepOwner {
public:
    virtual ~ResumeStepOwner() = default;
    virtual void headImageclick(const std::string& pomar) = 0;
    // Shows the screen's hint bubble for a while (the home-town step asks for
    // it when it shows members of the same home town). A host without one
    // does nothing.
    virtual void dismissShowPop() {}
};
