#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// A strict reader of comma-separated text as spreadsheet programs take it: quoted cells may
// hold commas, line breaks and doubled quotes; records end with LF or CRLF. Anything a
// spreadsheet would misread (a quote inside an unquoted cell, text after a closing quote, an
// unterminated quote) is an error, so the game's logs are checked against the format itself
// rather than against the writer's own idea of it.
namespace tessaglobe::app::testing {

using CsvRows = std::vector<std::vector<std::string>>;

inline std::expected<CsvRows, std::string> read_csv(std::string_view text) {
    CsvRows rows;
    std::vector<std::string> row;
    std::string cell;
    std::size_t i = 0;
    const auto end_record = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        rows.push_back(std::move(row));
        row.clear();
    };
    while (i < text.size()) {
        if (text[i] == '"') {
            if (!cell.empty()) return std::unexpected("quote inside an unquoted cell");
            ++i;
            while (true) {
                if (i >= text.size()) return std::unexpected("unterminated quoted cell");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.push_back(text[i++]);
            }
            if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                return std::unexpected("text after a closing quote");
            }
            continue;
        }
        const char c = text[i];
        if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            ++i;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            end_record();
            i += 2;
        } else if (c == '\n') {
            end_record();
            ++i;
        } else if (c == '\r') {
            return std::unexpected("carriage return outside a quoted cell");
        } else {
            cell.push_back(c);
            ++i;
        }
    }
    // A last record without its line end still counts.
    if (!cell.empty() || !row.empty()) end_record();
    return rows;
}

}  // namespace tessaglobe::app::testing
