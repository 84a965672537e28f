/*
 * Parses access-key markers in labels and checks a list of labels for clashing keys.
 * parse_mnemonic finds the first marker and removes it; the two list functions run it over each
 * label and key the results by an ASCII-case-folded character, either reporting every clash or
 * keeping the first label for each key.
 */
#include "zelkor/zelkor_canvas/text/mnemonic.h"

#include <hb.h>

#include "zelkor/zelkor_canvas/text/utf8_chars.h"

namespace zelkor::canvas {
namespace {

// ASCII allows only letters and digits; other code points pass when HarfBuzz's default Unicode
// functions put them in a letter or number category.
bool is_alphanumeric(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

// Only ASCII lowercase letters are folded, so 'f' and 'F' share a key while other scripts compare
// as written.
char32_t fold(char32_t c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

ParsedMnemonic parse_mnemonic(std::string_view label) {
    const std::vector<detail::Utf8Char> chars = detail::utf8_chars(label);
    // Starting at 1 means a '&' can only mark a character after it, so a trailing '&' never marks
    // anything.
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (chars[i - 1].value == '&' && chars[i].value != '&' && is_alphanumeric(chars[i].value)) {
            // Offsets are in bytes: for "&File", chars[1] is at byte 1, the display becomes "" +
            // "File", the key is 'F' and the index is 0.
            std::string display(label.substr(0, chars[i - 1].offset));
            display += label.substr(chars[i].offset);
            // The index of the '&' equals the marked character's index in the display text,
            // because the '&' is removed.
            return {std::move(display), chars[i].value, i - 1};
        }
    }
    return {std::string(label), std::nullopt, std::nullopt};
}

std::expected<MnemonicMap, std::vector<MnemonicError>> validate_mnemonics(
    const std::vector<std::string>& labels) {
    MnemonicMap map;
    std::vector<MnemonicError> errors;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ParsedMnemonic parsed = parse_mnemonic(labels[i]);
        // Labels without a key are skipped and take no part in clashes.
        if (!parsed.mnemonic) continue;
        char32_t key = fold(*parsed.mnemonic);
        // The first label keeps the key, and every later claimant is reported against it. For
        // {"&File", "&format"} the result is one error ("&File", "&format", 'F', 0, 1).
        auto [found, inserted] = map.emplace(key, i);
        if (!inserted) {
            errors.push_back({labels[found->second], labels[i], key, found->second, i});
        }
    }
    // Any clash returns only the errors, and the map is discarded.
    if (!errors.empty()) return std::unexpected(std::move(errors));
    return map;
}

MnemonicMap extract_first_occurrence_mnemonics(const std::vector<std::string>& labels) {
    MnemonicMap map;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ParsedMnemonic parsed = parse_mnemonic(labels[i]);
        // emplace leaves an existing key in place, so the earliest label wins.
        if (parsed.mnemonic) map.emplace(fold(*parsed.mnemonic), i);
    }
    return map;
}

}  // namespace zelkor::canvas
