#pragma once

// The two steps of parse_request on the JSON tree, for the document reader,
// which reads its own keys from the same tree. Inside the document library
// only: its public headers keep to the standard library.

#include <nlohmann/json.hpp>
#include <string>

#include "request/calc_request.h"

// The tree of a text once its syntax and its keys (each once per object) are
// checked; throws request_error.
nlohmann::json parse_checked_json(const std::string& text);

// Reads and checks the request a parsed document holds; throws request_error.
calc_request request_of_json(const nlohmann::json& doc);
