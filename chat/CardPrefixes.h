#pragma once

// The marks that open the text of a card message: a chat topic card or a
// game card (the text after the mark is the card's question).

inline constexpr const char* kTopicPrefix = "/[##]/";
inline constexpr const char* kGamePrefix = "/[**]/";
