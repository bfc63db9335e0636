#pragma once

// The result document of orvanel-calc (tools/README.md, "Output"), written
// straight into text: a long trajectory's document is written without a
// tree of values in memory.

#include <string>
#include <string_view>
#include <vector>

#include "request/calc_request.h"

// Compact JSON text, value after value, in the form the JSON library's
// dump() gives: no spaces, integers as integers, and a double as the
// library prints it (the digits that read back to the same double; ".0"
// on a whole number; an exponent below 1e-4 and from 1e15 up). A
// non-finite double is written null and remembered.
class json_writer {
public:
    // after_value: out continues an array in which a value precedes (a
    // slice of an array written apart from its start).
    explicit json_writer(std::string& out, bool after_value = false) : out_(out), comma_(after_value) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The key of the next value; plain keys only (written without escapes).
    void key(std::string_view k);
    void number(double v);
    void integer(long long v);
    void null();

    // False once a non-finite double was written.
    bool finite() const { return finite_; }

private:
    void open(char c);
    void close(char c);
    void separate();

    std::string& out_;
    bool comma_;  // a value precedes in the current array or object
    bool finite_ = true;
};

// The result document of a computed request, and a line end, as pieces of
// text to be written one after the other (appended to pieces): its nodes (a
// long trajectory's written by several threads), the samples, arc-length
// samples and curvature that r asks for. False when a number of the
// document is not finite.
bool write_result(std::vector<std::string>& pieces, request_result& res, const calc_request& r);
