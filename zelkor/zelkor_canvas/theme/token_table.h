#pragma once

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/derive_context.h"
#include "zelkor/zelkor_canvas/theme/theme_value.h"

// Shared by the derivers: a table from exact paths to rules, and the prefix handling every
// deriver applies before matching.
namespace zelkor::canvas::derivations::detail {

using Rule = ThemeValue (*)(const DeriveContext& ctx);

class TokenTable {
public:
    struct Row {
        std::initializer_list<std::string_view> paths;
        Rule rule;
    };

    TokenTable(std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            for (std::string_view path : row.paths) rules_.emplace(path, row.rule);
        }
    }

    Rule find(std::string_view path) const {
        auto it = rules_.find(path);
        return it == rules_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string_view, Rule> rules_;
};

// The token without `prefix` when it begins with it, else the whole token.
inline std::string_view strip_prefix(std::string_view token, std::string_view prefix) {
    return token.starts_with(prefix) ? token.substr(prefix.size()) : token;
}

inline ThemeValue col(const Color& c) {
    return ThemeValue::of_color(c);
}
inline ThemeValue num(ThemeValueKind kind, float n) {
    return ThemeValue::of(kind, n);
}

// Matches the token against a family table after dropping the family prefix; an unlisted
// path goes to the semantic fallback with the whole token id.
ThemeValue match_or_fallback(std::string_view token, std::string_view prefix,
                             const TokenTable& table, const DeriveContext& ctx);

}  // namespace zelkor::canvas::derivations::detail
