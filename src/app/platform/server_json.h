#pragma once
// Reading the back office's JSON answers, which are untrusted input. Nesting is bounded before a
// parser sees the text (a list nested a hundred thousand deep must be a refused answer, not a crash),
// and fields are read by the type they should have: a value of another type counts as absent and is
// never turned back into JSON text for a message or a column.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace server_json {

// Far deeper than any answer of the back office (the catalogue is three levels deep).
constexpr int kMaxDepth = 32;

// The deepest nesting of lists and objects in `text`, strings skipped; counted in one pass without
// recursion, so any text can be measured. Stops counting past `limit`.
int nestingDepth(std::string_view text, int limit);

// `text` parsed as JSON. Raises BackOfficeError "Réponse JSON invalide : <why>" for a syntax error or a
// nesting deeper than kMaxDepth.
nlohmann::json parse(std::string_view text);

// A scalar as text: a text as it is, a number or a boolean in its JSON form. Nothing for null, a list
// or an object.
std::optional<QString> scalarText(const nlohmann::json& value);
// The member `key` of `object` read with scalarText; nothing when `object` is no object.
std::optional<QString> textField(const nlohmann::json& object, const char* key);

} // namespace server_json
