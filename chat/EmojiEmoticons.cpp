/*
 * Turns code points into face strings through Emoji::emojiWithCode: the panel list from the
 * helper's faceTable, plus a name lookup and one accessor per entry, both expanded from
 * LUNAVY_NAMED_FACES.
 */
#include "chat/EmojiEmoticons.h"

std::vector<std::string> EmojiEmoticons::allEmoticons()
{
    std::vector<std::string> faces;
    for (const auto& face : ConvertToCommonEmoticonsHelper::faceTable()) {
        faces.push_back(Emoji::emojiWithCode(face.codePoint));
    }
    return faces;
}

std::string EmojiEmoticons::named(const std::string& name)
{
// Expands to one if per entry, compared in list order; the first name that matches returns.
#define LUNAVY_MATCH_FACE(faceName, code) \
    if (name == #faceName) {            \
        return Emoji::emojiWithCode(code); \
    }
    LUNAVY_NAMED_FACES(LUNAVY_MATCH_FACE)
#undef LUNAVY_MATCH_FACE
    return "";
}

#define LUNAVY_DEFINE_FACE(faceName, code) \
    std::string EmojiEmoticons::faceName() \
    {                                      \
        return Emoji::emojiWithCode(code); \
    }
LUNAVY_NAMED_FACES(LUNAVY_DEFINE_FACE)
#undef LUNAVY_DEFINE_FACE
