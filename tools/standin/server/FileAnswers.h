#pragma once

#include <string>

#include "tools/standin/server/Answer.h"

// Files served whole or in byte ranges, and the one range an answer made in
// memory takes.
namespace standin::server {

// The content type a served file is answered with, by its extension.
const char* contentTypeOf(const std::string& path);

// A served file, whole or its byte ranges: a few that do not overlap
// (StandinService::kRangeLimit) are answered as asked (several as
// multipart/byteranges, made in memory, when they come to no more than
// StandinService::kAnswerLimit); more, overlapping ones, or several that
// come to more, get the whole file; one past its end "range not
// satisfiable" (416).
Answer fileAnswer(const std::string& path, const std::string& rangeHeader);
// The same of the file open at `file` (taken over), served as `path`.
Answer fileAnswer(int file, const std::string& path, const std::string& rangeHeader);

// The regular file at `relative` (a path without "..") in `folder`, opened
// for reading: neither the folder nor any folder on the way nor the file
// may be a link. -1 for none.
int openServedFile(const std::string& folder, const std::string& relative);

// A body made in memory (a page, a reply) takes one range at most; any other
// Range is answered with the whole.
void takeOneRange(Answer& answer, const std::string& rangeHeader);

}  // namespace standin::server
