#pragma once

#include <span>

namespace archive::messages {

// One default text of a language: the key and its text (UTF-8).
struct MessageText {
    const char *key;
    const char *text;
};

std::span<const MessageText> englishTexts();
std::span<const MessageText> frenchTexts();
// Traditional characters.
std::span<const MessageText> chineseTexts();
// Simplified characters.
std::span<const MessageText> chineseGBTexts();
std::span<const MessageText> portugueseTexts();
std::span<const MessageText> germanTexts();
std::span<const MessageText> italianTexts();
std::span<const MessageText> russianTexts();
std::span<const MessageText> spanishTexts();
std::span<const MessageText> danishTexts();
std::span<const MessageText> dutchTexts();
std::span<const MessageText> czechTexts();

} // namespace archive::messages
