#pragma once

// orvanel-calc's input document read into the request record.

#include <string>

#include "request/calc_request.h"

// Parses and checks one JSON document; throws request_error.
calc_request parse_request(const std::string& text);
