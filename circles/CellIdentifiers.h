#pragma once

// The reuse identifiers of cells that more than one circle screen registers.

// A topic row (QvForumListCell).
inline constexpr const char* kTopicCellIdentifier = "QvForumListCell";
// A topic row of a section (ForumListCodeCell).
inline constexpr const char* kCodeCellIdentifier = "ForumListCodeCell";
