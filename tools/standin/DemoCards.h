#pragma once

#include <string>

namespace standin {

class StandinService;

// The chat's ice-breaker questions: "topic/topicRand/not" answers a random
// topic question and "topic/topicRand/has" a random game question with its
// answer, both from the table "topic/questions.json" of the demo folder.
// A missing or unreadable table answers a failure reply.
void installDemoCards(StandinService& service);

}  // namespace standin
