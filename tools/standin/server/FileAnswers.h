#pragma once

#include <string>

#include "tools/standin/server/Answer.h"

// Files served whole or in byte ranges, and the one range an answer made in
// memory takes.
namespace standin::server {

// The content type a served file is answered with, by its extension.
const char* contentTypeOf(const std::string& path);

// A served file open at `file` (taken over), served as `path` (its name
// gives its content type), whole or its byte ranges: a few that do not
// overlap (StandinService::kRangeLimit) are answered as asked (several as
// multipart/byteranges, made in memory, when they come to no more than
// StandinService::kAnswerLimit); more, overlapping ones, or several that
// come to more, get the whole file; one past its end "range not
// satisfiable" (416).
Answer fileAnswer(int file, const std::string& path, const std::string& rangeHeader);

// A folder served as files, opened once (not when a link is in its place)
// and held open while any setup of the service names it: every file served
// from it is opened through this descriptor, step by step, never by its
// path. A folder moved away and swapped for a link anywhere above it (the
// home's own folder among them) then serves nothing from the link's
// target: only what the folder it opened still holds.
class ServedFolder {
public:
    explicit ServedFolder(const std::string& path);
    ~ServedFolder();
    ServedFolder(const ServedFolder&) = delete;
    ServedFolder& operator=(const ServedFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    // Its regular file at `relative` (a path without "..", "." or empty
    // parts), opened for reading: each folder on the way opened from the
    // one before by name, and neither one of them nor the file may be a
    // link. -1 for none.
    int open(const std::string& relative) const;

private:
    int fd_ = -1;
};

// A body made in memory (a page, a reply) takes one range at most; any other
// Range is answered with the whole.
void takeOneRange(Answer& answer, const std::string& rangeHeader);

}  // namespace standin::server
