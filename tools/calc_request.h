#pragma once

// The input document of orvanel-calc, read and checked.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

// A problem with the input; what() is the one line reported to the user.
struct request_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct calc_request {
    std::vector<std::array<double, 2>> points;
    std::vector<int> types;   // segment type codes, one per point
    std::vector<double> prec; // precision radii, one per point
    std::array<double, 2> start_tangent{};
    std::array<double, 2> end_tangent{};
    // The nine computation settings, at the program's start-up values.
    int start_code = 0;
    int end_code = 0;
    int cont_type = 0;
    int bi_option = 1;
    int tri_option = 2;
    int n_option = 8;
    double c1n1 = 1.0;
    double cmuc = 0.5;
    double cliss = 0.5;
    int samples = 0;      // 0: no samples
    int arc_samples = 0;  // 0: no arc-length samples
    int curvature = 0;    // 0: no curvature samples and no joints
};

constexpr int max_samples = 1000000;
constexpr double max_coordinate = 1e7;

// Parses and checks one JSON document; throws request_error.
calc_request parse_request(const std::string& text);
