// The Python module: orvanel-calc's computation on NumPy arrays. The keyword
// arguments fill the tool's request record, which goes through the same
// checks and the same computation; nothing here computes on its own but the
// vectorised evaluation at given parameters.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compute/compute.h"
#include "document/parse_request.h"
#include "document/export_settings.h"
#include "eval/eval.h"
#include "exchange/dxf_export.h"
#include "exchange/gcode_export.h"
#include "exchange/import_file.h"
#include "model/trajlist.h"
#include "request/calc_request.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Binds the computation to Python by turning keyword arguments into a calc_request, or a document
// into its JSON text, which then goes through the checks and run_request. The result is held in a
// trajectory, whose properties and methods copy nodes, samples, curvature and motion into new
// NumPy arrays. Argument conversion needs the GIL and comes first; the long computations and file
// writes then run without it on plain C++ data. Work on the arc-length walk, which calls on one
// trajectory share, is serialised by its walk mutex. Refusals are thrown as request_error, here
// and elsewhere, and the module's translator turns them into ValueError.
[[noreturn]] void fail(const std::string& message)
{
    throw request_error(message);
}

// --- Arguments to request fields, refused with the tool's messages.

// numpy.bool_ as well as bool: the tool takes no boolean for a number.
bool is_bool(const py::handle& o)
{
    // A Python bool is a subclass of int and would otherwise pass as the number 0 or 1.
    if (PyBool_Check(o.ptr()))
        return true;
    // Exact ints, floats and strings leave here without the slower attribute lookups below. A
    // numpy.float64 is a float subclass, not an exact float, so it goes on to the dtype test.
    if (PyLong_CheckExact(o.ptr()) || PyFloat_CheckExact(o.ptr()) || PyUnicode_Check(o.ptr()))
        return false;
    // Kind 'b' is NumPy's boolean kind, so a boolean array is caught as well as a boolean scalar.
    return py::hasattr(o, "dtype") && py::isinstance<py::dtype>(o.attr("dtype")) &&
           o.attr("dtype").cast<py::dtype>().kind() == 'b';
}

bool is_integer(const py::handle& o)
{
    // Accepts whatever offers __index__, such as numpy.int64, and refuses 3.0, which has no exact
    // integer protocol even though its value is whole.
    return !is_bool(o) && PyIndex_Check(o.ptr());
}

bool is_real(const py::handle& o)
{
    // PyNumber_Float, which number_arg calls next, would parse text such as "1.5", so strings and
    // bytes are turned away here.
    return !is_bool(o) && !py::isinstance<py::str>(o) && !py::isinstance<py::bytes>(o) &&
           (is_integer(o) || PyFloat_Check(o.ptr()) || py::hasattr(o, "__float__"));
}

int integer_arg(const py::handle& o, const std::string& where, int lo, int hi)
{
    // The type test comes before the conversion, so a bool or a float gets the same range message
    // as an integer outside lo..hi.
    if (!is_integer(o))
        fail(integer_range_message(where, lo, hi));
    // PyNumber_Index returns a new reference, or null with a Python error set when __index__
    // raises. Stealing it hands the release to the object, and the null case is handled below.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(o.ptr()));
    int overflow = 0;
    // For a value beyond long long, such as 2**70, this sets overflow and raises no Python error,
    // so the flag has to be tested separately.
    const long long v = index ? PyLong_AsLongLongAndOverflow(index.ptr(), &overflow) : 0;
    if (!index || overflow != 0 || PyErr_Occurred() != nullptr) {
        // The pending Python error must be cleared before the C++ exception is thrown, as fail
        // supplies the message the caller sees.
        PyErr_Clear();
        fail(integer_range_message(where, lo, hi));
    }
    return checked_integer(v, where, lo, hi);
}

double number_arg(const py::handle& o, const std::string& where)
{
    // Only the kind of the value is checked in this function. A NaN or an infinity given as a
    // float is returned unchanged, so range checks are left to the caller's later steps.
    if (!is_real(o))
        fail(where + " must be a number");
    const auto f = py::reinterpret_steal<py::object>(PyNumber_Float(o.ptr()));
    if (!f) {
        // The kind of error has to be read before PyErr_Clear erases it. An integer such as
        // 10**400 raises OverflowError here and goes on as HUGE_VAL, while other failures are
        // reported as not a number.
        const bool too_large = PyErr_ExceptionMatches(PyExc_OverflowError) != 0;
        PyErr_Clear();
        // An integer beyond the range of a double is no finite number.
        if (too_large)
            return checked_finite(HUGE_VAL, where);
        fail(where + " must be a number");
    }
    return PyFloat_AsDouble(f.ptr());
}

int name_arg(const py::handle& o, const std::string& where, code_names names)
{
    // Only a string is looked up in names; a number is refused even if it equals one of the codes.
    if (!py::isinstance<py::str>(o))
        fail(not_a_name_message(where, names));
    return code_of_name(o.cast<std::string>(), where, names);
}

// A scheme option by its number or by the label the scheme dialog gives it.
int option_arg(const py::handle& o, const std::string& where, int hi, code_names names)
{
    // A string is taken as a label and looked up in names; anything else must be an integer in
    // 0..hi, so a numeral in quotes is treated as a label, not a number.
    if (py::isinstance<py::str>(o))
        return name_arg(o, where, names);
    return integer_arg(o, where, 0, hi);
}

// A NumPy array of real numbers from any array-like, or null.
py::object real_array(const py::handle& o)
{
    py::array a;
    // An existing array is borrowed as it is, while lists, tuples and scalars go through
    // numpy.asarray. A scalar gives an array of no dimensions, which evaluate accepts and the
    // callers that test ndim refuse.
    if (py::isinstance<py::array>(o)) {
        a = py::reinterpret_borrow<py::array>(o);
    } else {
        // asarray raises on input such as a ragged list. The error is swallowed and None returned,
        // so that the caller can refuse with a message naming its own argument.
        try {
            a = py::module_::import("numpy").attr("asarray")(o);
        } catch (const py::error_already_set&) {
            return py::none();
        }
    }
    // The kind is tested before the cast because forcecast would also convert booleans and complex
    // numbers. Only signed, unsigned and floating kinds pass; object and string arrays are refused
    // too.
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u' && kind != 'f')
        return py::none();
    // The cast to double does not ask for a contiguous layout, so callers must index through
    // unchecked accessors or flatten the array first.
    return py::array_t<double, py::array::forcecast>::ensure(a);
}

void points_arg(const py::handle& o, calc_request& r)
{
    const char* message = "\"points\" must be an array of [x, y] pairs";
    py::object obj = real_array(o);
    if (obj.is_none())
        fail(message);
    const auto a = obj.cast<py::array_t<double>>();
    // The empty test precedes the shape test: [] becomes an array of shape (0,), which would
    // otherwise be refused as not being pairs.
    if (a.size() == 0)
        fail("no points: \"points\" is empty");
    if (a.ndim() != 2 || a.shape(1) != 2)
        fail(message);
    // The accessor follows the array's strides, so a transposed or sliced view is read correctly
    // without an extra copy.
    const auto v = a.unchecked<2>();
    r.points.resize(static_cast<std::size_t>(v.shape(0)));
    for (py::ssize_t i = 0; i < v.shape(0); ++i)
        r.points[i] = {v(i, 0), v(i, 1)};
}

void types_arg(const py::handle& o, calc_request& r)
{
    // The count comes from r.points, so points_arg must have filled it before this runs. r.types
    // must still be empty, since the entries below are appended.
    const std::size_t n = r.points.size();
    if (o.is_none()) {
        r.types.assign(n, SEG_POLY);
        return;
    }
    // A string has a length and can be iterated, so without this test "poly" would be read as the
    // four entries p, o, l and y. Requiring __len__ also keeps out generators, whose count is
    // unknown until they are used up.
    if (py::isinstance<py::str>(o) || !py::isinstance<py::iterable>(o) || !py::hasattr(o, "__len__"))
        fail("\"types\" must be an array");
    if (py::len(o) != n)
        fail(entry_count_message("types", py::len(o), n));
    std::size_t i = 0;
    for (const py::handle e : o) {
        const std::string where = "types[" + std::to_string(i) + "]";
        // The order of the tests chooses the message: 2 is a degree, 2.0 is refused with the
        // degree range, and the rest is looked up as a name. True is neither integer nor real
        // here, so it ends in the refusal for names. As degrees start at 1, the codes of poly,
        // line and circle (0, -1 and -2) cannot be given as numbers.
        if (is_integer(e))
            r.types.push_back(integer_arg(e, where + " (a degree)", 1, MAX_DEGREE));
        else if (is_real(e))
            fail(integer_range_message(where + " (a degree)", 1, MAX_DEGREE));
        else
            r.types.push_back(name_arg(e, where, type_names));
        ++i;
    }
}

void prec_arg(const py::handle& o, calc_request& r)
{
    // Like types_arg, this needs r.points filled and r.prec empty. With None every point gets the
    // radius 0.
    const std::size_t n = r.points.size();
    if (o.is_none()) {
        r.prec.assign(n, 0.0);
        return;
    }
    py::object obj = real_array(o);
    if (obj.is_none() || obj.cast<py::array>().ndim() != 1)
        fail("\"prec\" must be an array of numbers");
    const auto a = obj.cast<py::array_t<double>>();
    // The length must match exactly: a single number is not spread over the points, having been
    // refused above for its lack of a dimension.
    if (static_cast<std::size_t>(a.shape(0)) != n)
        fail(entry_count_message("prec", static_cast<std::size_t>(a.shape(0)), n));
    const auto v = a.unchecked<1>();
    for (py::ssize_t i = 0; i < v.shape(0); ++i)
        r.prec.push_back(v(i));
}

std::array<double, 2> vector2_arg(const py::handle& o, const std::string& where)
{
    // None stands for the zero vector, which lets the tangents and jmax be left out. A caller for
    // which None means something else has to test for it before calling.
    if (o.is_none())
        return {0.0, 0.0};
    py::object obj = real_array(o);
    if (obj.is_none() || obj.cast<py::array>().ndim() != 1 || obj.cast<py::array>().shape(0) != 2)
        fail(where + " must be an array of 2 numbers");
    const auto v = obj.cast<py::array_t<double>>().unchecked<1>();
    return {v(0), v(1)};
}

// --- The computed trajectory.

struct trajectory {
    // Owns the nodes that segments points to. Moving a trajectory moves the pointer res.traj and
    // leaves the nodes where they are, so those pointers stay valid; replacing res.traj would
    // leave them dangling.
    request_result res;
    // Held by what moves the trajectory's arc-length walk: a motion plan
    // runs without the GIL, so another thread may reach the same walk.
    std::unique_ptr<std::mutex> walk = std::make_unique<std::mutex>();
    // The constructor does not receive the settings: compute and compute_text assign them
    // afterwards from the request.
    calc_settings settings;                // named in the G-code's comments
    // Runs parallel to ends, entry for entry. Both stay empty when nothing was computed, as for a
    // single point.
    std::vector<const segtraj*> segments;  // the nodes that start a segment
    std::vector<double> ends;              // u0 + len of each, as the locating sums it
    // The compared computations, taken from res, and their distances.
    std::vector<trajectory> compare;
    // Parallel to compare: entry i is the distance of compare[i] to this curve.
    std::vector<double> distance;

    explicit trajectory(request_result r) : res(std::move(r))
    {
        // Each compared result is moved into a trajectory of its own, with its own mutex and
        // segment tables, so that Python can use it like the main one. The moved-from entries are
        // then dropped from res.
        for (compare_result& c : res.compare) {
            compare.emplace_back(std::move(c.res));
            distance.push_back(c.distance.distance);
        }
        res.compare.clear();
        if (!res.computed)
            return;
        // The tail node starts no segment and is left out: 4 passage points give 3 entries in
        // segments and ends.
        for (const segtraj* s = res.traj->head; s != res.traj->tail; s = s->next) {
            segments.push_back(s);
            ends.push_back(s->u0 + s->len);
        }
    }

    // The segment whose range holds u, with the rule of the sequential
    // evaluator: a segment ends before u when u0 + len < u; beyond both
    // ends the first or the last segment.
    const segtraj* segment_at(double u) const
    {
        // Finds the first end not below u. With ends 10, 25 and 40, u = 10 gives segment 0 and u =
        // 10.1 segment 1, while u = 50 gives index 3, held back to the last segment, 2. segments
        // must not be empty, or size() - 1 would wrap around; evaluate handles that case before
        // calling.
        const auto i = std::lower_bound(ends.begin(), ends.end(), u) - ends.begin();
        return segments[std::min<std::size_t>(static_cast<std::size_t>(i), segments.size() - 1)];
    }
};

int count_arg(const py::handle& o, const char* where)
{
    // The lower bound of 1 refuses n = 0, for which the step length / n would be undefined.
    return integer_arg(o, where, 1, MAX_SAMPLES);
}

// The n + 1 points Sample gives, as an array of shape (n + 1, 2).
template <void (*Sample)(request_result&, int, std::vector<std::array<double, 2>>&)>
py::array_t<double> sample_array(trajectory& t, const py::object& n)
{
    std::vector<std::array<double, 2>> pts;
    // The count is converted before the lock is taken, because __index__ may run Python code. If
    // that code called back into the same trajectory, it would wait on a mutex its own thread
    // already holds.
    const int count = count_arg(n, "n");
    const std::lock_guard<std::mutex> lock(*t.walk);
    // Sample is a template parameter, so one wrapper serves both equal parameter steps and equal
    // arc-length steps, each instance being a plain function that can be bound directly.
    Sample(t.res, count, pts);
    py::array_t<double> a({static_cast<py::ssize_t>(pts.size()), py::ssize_t{2}});
    auto v = a.mutable_unchecked<2>();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        v(i, 0) = pts[i][0];
        v(i, 1) = pts[i][1];
    }
    return a;
}

template <typename T, typename F>
py::array_t<T> node_array(const trajectory& t, F field)
{
    // One entry per node, the tail included, so the length is that of the passage points and not
    // of the segments. The array is sized from count and filled by following the links, so the two
    // must agree.
    py::array_t<T> a(t.res.traj->count);
    auto v = a.template mutable_unchecked<1>();
    py::ssize_t i = 0;
    for (const segtraj* n = t.res.traj->head; n != nullptr; n = n->next)
        v(i++) = static_cast<T>(field(n));
    return a;
}

py::array_t<double> coef_array(const trajectory& t)
{
    const trajlist* traj = t.res.traj.get();
    // The values are copied, so writing to the array in Python leaves the trajectory as it was.
    py::array_t<double> a({static_cast<py::ssize_t>(traj->count), py::ssize_t{COEF_ROWS}, py::ssize_t{2}});
    auto v = a.mutable_unchecked<3>();
    py::ssize_t i = 0;
    for (const segtraj* n = traj->head; n != nullptr; n = n->next, ++i)
        for (int k = 0; k < COEF_ROWS; ++k)
            for (int j = 0; j < 2; ++j)
                v(i, k, j) = n->row(k)[j];
    return a;
}

double defined_or_nan(bool defined, double v)
{
    // NaN marks an undefined value in a float column, which keeps the rows aligned with the sample
    // positions instead of dropping some.
    return defined ? v : std::nan("");
}

py::array_t<double> evaluate(const trajectory& t, const py::object& u, const py::object& derivative)
{
    // The bounds 0..3 are what allows the switch below to treat its default as the third
    // derivative.
    const int d = integer_arg(derivative, "derivative", 0, 3);
    py::object obj = real_array(u);
    if (obj.is_none())
        fail("u must be a number or an array of numbers");
    const auto in = obj.cast<py::array_t<double>>();
    // The result has the shape of u plus a last axis of 2: shape (2, 3) gives (2, 3, 2), and a
    // plain number, having no dimensions, gives (2,).
    std::vector<py::ssize_t> shape(in.shape(), in.shape() + in.ndim());
    shape.push_back(2);
    py::array_t<double> out(shape);
    // Flat views of both: the input may have any shape and strides.
    const auto flat = py::array_t<double>::ensure(in.attr("ravel")());
    // ravel yields contiguous values in row order, and out is a fresh array in the same order, so
    // raw pointers can walk both. Value i has its point at offset 2 * i: for u of shape (2, 3),
    // entry [1, 0] is value 3 and is written at offsets 6 and 7.
    const double* uv = flat.data();
    double* ov = out.mutable_data();
    const trajlist* traj = t.res.traj.get();
    for (py::ssize_t i = 0; i < flat.size(); ++i) {
        double* p = ov + 2 * i;
        // Tested before segment_at, whose tables are empty when nothing was computed.
        if (!t.res.computed) {
            // A single point: the constant curve.
            p[0] = d == 0 ? traj->head->pt[0] : 0.0;
            p[1] = d == 0 ? traj->head->pt[1] : 0.0;
            continue;
        }
        // The segment is found by binary search in the trajectory's own tables, not through the
        // arc-length walk, so this method takes no lock.
        const segtraj* s = t.segment_at(uv[i]);
        // The segment functions take the parameter measured from the segment's start: u = 12.5 on
        // a segment with u0 = 10 becomes 2.5. Before the first segment it is negative and past the
        // last it exceeds len, which extends the polynomial.
        const double local = uv[i] - s->u0;
        switch (d) {
        case 0: ptu_segtraj(p, local, s); break;
        case 1: d1Mdu_segtraj(p, local, s); break;
        case 2: d2Mdu_segtraj(p, local, s); break;
        default: d3Mdu_segtraj(p, local, s); break;
        }
    }
    return out;
}

py::array_t<double> curvature(const trajectory& t, const py::object& n)
{
    std::vector<curv_sample> samples;
    const int count = count_arg(n, "n");
    // The trajectory is const here, yet the mutex can still be locked, since constness does not
    // pass through the unique_ptr. The lock is needed because the sampling moves the shared walk,
    // as in sample_array.
    const std::lock_guard<std::mutex> lock(*t.walk);
    curvature_result(t.res, count, samples);
    py::array_t<double> a({static_cast<py::ssize_t>(samples.size()), py::ssize_t{3}});
    auto v = a.mutable_unchecked<2>();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const curv_sample& c = samples[i];
        v(i, 0) = c.s;
        // Both values depend on the same flag, so a sample has either both numbers or two NaN; its
        // arc length is written in either case.
        v(i, 1) = defined_or_nan(c.c.defined, c.c.kappa);
        v(i, 2) = defined_or_nan(c.c.defined, c.c.dkappa_ds);
    }
    return a;
}

py::dict joints(const trajectory& t)
{
    std::vector<curv_joint> js;
    joints_result(t.res, js);
    const auto m = static_cast<py::ssize_t>(js.size());
    py::array_t<std::int64_t> node(m);
    py::array_t<double> s(m);
    // Column 0 is the value from the left of the node and column 1 the value from its right, so a
    // jump in curvature shows as a difference within a row.
    py::array_t<double> kappa({m, py::ssize_t{2}});
    py::array_t<double> dkappa({m, py::ssize_t{2}});
    auto nv = node.mutable_unchecked<1>();
    auto sv = s.mutable_unchecked<1>();
    auto kv = kappa.mutable_unchecked<2>();
    auto dv = dkappa.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < m; ++i) {
        const curv_joint& j = js[i];
        nv(i) = j.node;
        sv(i) = j.s;
        kv(i, 0) = defined_or_nan(j.left.defined, j.left.kappa);
        kv(i, 1) = defined_or_nan(j.right.defined, j.right.kappa);
        dv(i, 0) = defined_or_nan(j.left.defined, j.left.dkappa_ds);
        dv(i, 1) = defined_or_nan(j.right.defined, j.right.dkappa_ds);
    }
    return py::dict("node"_a = node, "s"_a = s, "kappa"_a = kappa, "dkappa_ds"_a = dkappa);
}

// The motion along the trajectory: a dict of the time, the stops (k,), the
// stations (m, 4) and the samples (q, 9), as orvanel-calc writes them.
py::dict plan_motion(trajectory& t, const py::object& feed, const py::object& vmax, const py::object& amax,
                     const py::object& jmax, const py::object& scale, const py::object& period)
{
    motion_limits lim;
    lim.feed = number_arg(feed, "feed");
    const std::array<double, 2> v = vector2_arg(vmax, "vmax");
    const std::array<double, 2> a = vector2_arg(amax, "amax");
    // Whether jmax was given is recorded before the conversion, because vector2_arg turns None
    // into (0, 0), and zeros alone could not be told from limits the caller set to zero.
    lim.jerk_limited = !jmax.is_none();
    const std::array<double, 2> j = vector2_arg(jmax, "jmax");
    for (int i = 0; i < 2; ++i) {
        lim.vmax[i] = v[i];
        lim.amax[i] = a[i];
        lim.jmax[i] = j[i];
    }
    lim.scale = number_arg(scale, "scale");
    lim.period = number_arg(period, "period");
    // All Python values are in lim by now, so the check is the last step that can refuse the
    // arguments before the GIL is released.
    check_motion_limits(lim, "");

    motion_result m;
    {
        // The GIL is released before the lock is awaited, and the lock, declared second, is freed
        // before the GIL is taken back. In the opposite order, this thread could wait for the GIL
        // while holding the walk, and a thread inside sample_array could hold the GIL while
        // waiting for the walk.
        py::gil_scoped_release release;
        const std::lock_guard<std::mutex> lock(*t.walk);
        motion_result_of(t.res, lim, true, m);
    }
    // NumPy arrays can only be created with the GIL held, so the copying starts after the block
    // above has ended.
    py::array_t<double> stops(static_cast<py::ssize_t>(m.stops.size()));
    auto sv = stops.mutable_unchecked<1>();
    for (std::size_t i = 0; i < m.stops.size(); ++i)
        sv(i) = m.stops[i];
    py::array_t<double> stations({static_cast<py::ssize_t>(m.stations.size()), py::ssize_t{4}});
    auto tv = stations.mutable_unchecked<2>();
    for (std::size_t i = 0; i < m.stations.size(); ++i) {
        const motion_station& st = m.stations[i];
        tv(i, 0) = st.s;
        tv(i, 1) = st.t;
        tv(i, 2) = st.speed;
        tv(i, 3) = st.accel;
    }
    py::array_t<double> samples({static_cast<py::ssize_t>(m.samples.size()), py::ssize_t{9}});
    auto qv = samples.mutable_unchecked<2>();
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        const motion_sample& q = m.samples[i];
        // The column order of the samples is fixed here; PLAN_MOTION_DOC lists the same order for
        // callers.
        const double row[9] = {q.t, q.pos[0], q.pos[1], q.vel[0], q.vel[1], q.acc[0], q.acc[1], q.jerk[0], q.jerk[1]};
        for (int k = 0; k < 9; ++k)
            qv(i, k) = row[k];
    }
    return py::dict("time"_a = m.time, "stops"_a = stops, "stations"_a = stations, "samples"_a = samples);
}

// The compared settings: a list of dicts with the keys of the settings
// arguments, refused as the tool refuses its "compare" entries.
void compare_arg(const py::handle& o, calc_request& r)
{
    // None leaves r.compare empty, so no further computation is asked for.
    if (o.is_none())
        return;
    // A string is a sequence too and has to be excluded by name; otherwise its characters would be
    // taken for entries.
    if (py::isinstance<py::str>(o) || py::isinstance<py::dict>(o) || !py::isinstance<py::sequence>(o))
        fail("\"compare\" must be an array");
    std::size_t i = 0;
    for (const py::handle e : o) {
        if (!py::isinstance<py::dict>(e))
            fail("compare[" + std::to_string(i) + "] must be a settings object");
        const std::string prefix = compare_prefix(i);
        // The entry starts from the defaults of calc_settings and the loop overwrites just the
        // keys that are present, so an empty dict compares with the defaults and not with the main
        // settings. The reference s holds until the next emplace_back, which comes only with the
        // next entry.
        calc_settings& s = r.compare.emplace_back();
        for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(e)) {
            // A key that is not a string is turned into text for the message, so the key 3 is
            // reported as 3 behind the entry's prefix.
            if (!py::isinstance<py::str>(k))
                fail("unknown key " + json_quoted(prefix + py::str(k).cast<std::string>()));
            const std::string key = k.cast<std::string>();
            const std::string where = prefix + key;
            if (key == "continuity")
                s.cont_type = name_arg(v, where, continuity_names);
            else if (key == "start")
                s.start_code = name_arg(v, where, end_names);
            else if (key == "end")
                s.end_code = name_arg(v, where, end_names);
            else if (key == "bi_option")
                s.bi_option = integer_arg(v, where, 0, MAX_BI_OPTION);
            else if (key == "tri_option")
                s.tri_option = integer_arg(v, where, 0, MAX_TRI_OPTION);
            else if (key == "n_option")
                s.n_option = integer_arg(v, where, 0, MAX_N_OPTION);
            else if (key == "c1n1")
                s.c1n1 = number_arg(v, where);
            else if (key == "cmuc")
                s.cmuc = number_arg(v, where);
            else if (key == "cliss")
                s.cliss = number_arg(v, where);
            else
                fail("unknown key " + json_quoted(where));
        }
        ++i;
    }
}

// Every compared computation as a dict of its arc length, its distance to
// the main curve and its Trajectory, which keeps the main one alive.
py::list compare_list(const py::object& self)
{
    // The function takes the Python object instead of the trajectory, because the object itself is
    // needed as the parent of the wrappers made below.
    const trajectory& t = self.cast<const trajectory&>();
    py::list out;
    for (std::size_t i = 0; i < t.compare.size(); ++i) {
        const trajectory& c = t.compare[i];
        // The wrapper refers to the element inside t.compare without owning it, and
        // reference_internal keeps self alive for as long as the wrapper exists. For this to hold,
        // compare must not grow or shrink once the trajectory is built.
        py::object traj = py::cast(&c, py::return_value_policy::reference_internal, self);
        out.append(py::dict("slen"_a = c.res.slen, "distance"_a = t.distance[i], "trajectory"_a = traj));
    }
    return out;
}

trajectory compute(const py::object& points, const py::object& types, const py::object& prec,
                   const py::object& start_tangent, const py::object& end_tangent, const py::object& continuity,
                   const py::object& start, const py::object& end, const py::object& bi_option,
                   const py::object& tri_option, const py::object& n_option, const py::object& c1n1,
                   const py::object& cmuc, const py::object& cliss, const py::object& compare)
{
    calc_request r;
    // The points come first, because types_arg and prec_arg measure their input against the number
    // of points.
    points_arg(points, r);
    types_arg(types, r);
    prec_arg(prec, r);
    r.start_tangent = vector2_arg(start_tangent, "start_tangent");
    r.end_tangent = vector2_arg(end_tangent, "end_tangent");
    calc_settings& s = r.settings;
    s.cont_type = name_arg(continuity, "continuity", continuity_names);
    s.start_code = name_arg(start, "start", end_names);
    s.end_code = name_arg(end, "end", end_names);
    s.bi_option = option_arg(bi_option, "bi_option", MAX_BI_OPTION, bi_option_names);
    s.tri_option = option_arg(tri_option, "tri_option", MAX_TRI_OPTION, tri_option_names);
    s.n_option = option_arg(n_option, "n_option", MAX_N_OPTION, n_option_names);
    s.c1n1 = number_arg(c1n1, "c1n1");
    s.cmuc = number_arg(cmuc, "cmuc");
    s.cliss = number_arg(cliss, "cliss");
    compare_arg(compare, r);
    // Runs once the whole record is filled, compared settings included, and while the GIL is still
    // held.
    check_request(r, "");

    // From here on only C++ data is used. If run_request throws, leaving the scope takes the GIL
    // back before the exception reaches the translators, which call into Python.
    py::gil_scoped_release release;
    trajectory t(run_request(r));
    t.settings = r.settings;
    return t;
}

// A document's text, read and computed as orvanel-calc reads and computes it.
trajectory compute_text(const std::string& text)
{
    // Parsing comes before the GIL is released; the computation then works on r, which holds no
    // Python object.
    const calc_request r = parse_request(text);
    py::gil_scoped_release release;
    trajectory t(run_request(r));
    t.settings = r.settings;
    return t;
}

trajectory load(const py::object& path)
{
    // the interpreter's own file opening: paths of any kind, OSError
    py::object f = py::module_::import("io").attr("open")(path, "rb");
    py::bytes data;
    // Python's file object is closed on both paths. An error while reading is passed on unchanged,
    // so the caller gets the original OSError.
    try {
        data = f.attr("read")();
    } catch (...) {
        f.attr("close")();
        throw;
    }
    f.attr("close")();
    // The conversion from bytes keeps the full length, zero bytes included, and leaves the
    // decoding of the text to the parser.
    return compute_text(std::string(data));
}

trajectory compute_document(const py::object& doc)
{
    // json.dumps would also accept a list or a number, so the type is tested first to give a clear
    // refusal.
    if (!py::isinstance<py::dict>(doc))
        fail("the document must be a JSON object");
    // its JSON text, which the tool's reader then checks as it checks a file
    const py::object text =
        py::module_::import("json").attr("dumps")(doc, "allow_nan"_a = false, "ensure_ascii"_a = false);
    return compute_text(text.cast<std::string>());
}

constexpr const char* LOAD_DOC = R"(Computes a saved document, or any orvanel-calc input document, as the tool
does.

path   the file's path (str or os.PathLike); the file is read whole.

The document's keys are the tool's (see tools/README.md): "points", "types",
"prec", "start_tangent", "end_tangent", "settings" (with bi_option,
tri_option and n_option as numbers or as the labels the scheme dialog
shows), the sample counts, which a Trajectory does not need, and the
program's "editor" object. Raises OSError when the file cannot be read,
ValueError when the tool would refuse the document, ComputationError when
the computation fails.)";

constexpr const char* COMPUTE_DOCUMENT_DOC = R"(Computes a document given as a dict of JSON values, as load() computes
a file (the dict goes through the tool's reader as JSON text).

Raises ValueError when the tool would refuse the document (also for a
value that is no JSON value, such as NaN) and ComputationError when the
computation fails.)";

// --- Files.

// A path argument (str or os.PathLike) as UTF-8.
std::string path_arg(const py::object& path)
{
    // os.fspath raises TypeError for an object that is no path, such as an integer, so a file
    // descriptor is not accepted here.
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// Writes text to path, or raises OSError naming the file.
void write_text_file(const std::string& path, const std::string& text)
{
    // Carries the outcome out of the block, because a Python exception cannot be set until the GIL
    // is held again. 0 means that the file was written.
    int error = 0;
    {
        py::gil_scoped_release release;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // The stream is closed before it is tested, because buffered text may only reach the disk
        // here, and a full disk would show no earlier. When the opening failed, the write is
        // skipped and the stream is still in its failed state at the test.
        out.close();
        // EIO stands in when errno holds nothing, so that a failure never leaves error at 0 and
        // passes for success.
        if (!out)
            error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        // OSError built from number, text and file name fills errno, strerror and filename, and
        // Python picks the subclass by the number, such as FileNotFoundError for ENOENT.
        PyErr_SetObject(PyExc_OSError,
                        py::make_tuple(error, std::strerror(error), path).ptr());
        throw py::error_already_set();
    }
}

void to_dxf(const trajectory& t, const py::object& path)
{
    // The path is resolved before the export, so a bad path argument is refused before any work is
    // done.
    const std::string file = path_arg(path);
    std::string out;
    export_report rep;
    {
        py::gil_scoped_release release;
        rep = export_dxf(t.res.traj.get(), out);
    }
    // The whole text is built in memory and the report tested before the file is opened, so a
    // refused export leaves an existing file at that path untouched.
    if (!rep.ok)
        fail(rep.message);
    write_text_file(file, out);
}

void to_gcode(const trajectory& t, const py::object& path, const py::object& tolerance, const py::object& scale,
              const py::object& feed)
{
    const std::string file = path_arg(path);
    gcode_options g;
    // number_arg checks only that these are numbers. Their values are judged by export_gcode,
    // whose refusal comes back in rep.
    g.tolerance_mm = number_arg(tolerance, "tolerance");
    g.mm_per_unit = number_arg(scale, "scale");
    g.feed = number_arg(feed, "feed");
    // Only the last part of the path goes into the options, so the caller's directories are not
    // passed to the export.
    g.document = py::str(py::module_::import("os.path").attr("basename")(file)).cast<std::string>();
    g.scheme = scheme_description(t.settings);
    std::string out;
    export_report rep;
    {
        py::gil_scoped_release release;
        rep = export_gcode(t.res.traj.get(), g, out);
    }
    if (!rep.ok)
        fail(rep.message);
    write_text_file(file, out);
}

const char* type_name(int code)
{
    // A code without a name in the table gives "poly" instead of a null pointer, so that the list
    // always holds names compute() can take.
    const char* n = name_of_code(code, type_names);
    return n != nullptr ? n : "poly";
}

py::dict read_points(const py::object& path)
{
    const std::string file = path_arg(path);
    // The GIL stays held: the DXF reading puts the classic locale in place
    // for the whole process while it reads.
    const point_import r = import_points_file(file);
    // The same message field has two uses: the reason on failure, and on success the notes
    // returned at the end.
    if (r.status != IMPORT_OK)
        fail(r.message);
    const auto n = static_cast<py::ssize_t>(r.points.size());
    py::array_t<double> pts({n, py::ssize_t{2}});
    py::array_t<double> prec(n);
    auto p = pts.mutable_unchecked<2>();
    auto q = prec.mutable_unchecked<1>();
    py::list types;
    // points, prec and types are read by the same index, so the three results describe the same
    // point at each position and can be passed on to compute() together.
    for (py::ssize_t i = 0; i < n; ++i) {
        p(i, 0) = r.points[static_cast<std::size_t>(i)][0];
        p(i, 1) = r.points[static_cast<std::size_t>(i)][1];
        q(i) = r.prec[static_cast<std::size_t>(i)];
        types.append(type_name(r.types[static_cast<std::size_t>(i)]));
    }
    return py::dict("points"_a = pts, "prec"_a = prec, "types"_a = types, "notes"_a = r.message);
}

constexpr const char* READ_POINTS_DOC = R"(Reads passage points from a file, as the program's "Importer des points…".

A name ending in .dxf (any case) is read as a DXF drawing (LWPOLYLINE and
POLYLINE vertices, POINT entities, SPLINE fit points; a bulge becomes an arc
pair), any other as a text table ("x,y" or "x,y,prec" per line, separated by
commas, semicolons, tabs or spaces, a decimal comma where the separator is
not a comma). Coordinates are the document's (y downwards; DXF's y is
flipped). Consecutive coincident points are merged.

Returns a dict: "points" (n, 2) float64, "prec" (n,) float64, "types" a list
of n names ("poly" or "circle") that compute() takes, and "notes" (French,
empty or what the reading changed). Raises ValueError with the French reason
when the file cannot be read or holds no usable points.)";
constexpr const char* MODULE_DOC = R"(Trajectory computation of Orvanel on NumPy arrays.

orvanel.compute(points, ...) computes a planar piecewise-polynomial
trajectory through the points, exactly as the orvanel-calc tool does (the
same settings, defaults, refusals and numbers), and returns a Trajectory whose
arrays and sampling methods give the result. orvanel.load(path) computes a
saved document (the program's or any orvanel-calc input) the same way, and
orvanel.compute_document(dict) a document given as a dict.

Bad input raises ValueError; a computation that fails raises
orvanel.ComputationError. The computation releases the GIL.)";

// The ranges and labels in this text are written by hand, while the checks use MAX_DEGREE, the
// MAX_*_OPTION limits and the name tables, so a change to one has to be repeated in the other.
constexpr const char* COMPUTE_DOC = R"(Computes the trajectory through the passage points.

points         (n, 2) array-like of real numbers, coordinates within +-1e7;
               consecutive points must differ.
types          n segment types: "poly", "line", "circle" or a degree 1..7
               kept from an earlier computation; default all "poly". A
               "circle" node starts an arc with the next node, which must be
               "circle" too, and a third point must follow.
prec           n precision radii >= 0 (the smoothing and tolerance types),
               default 0.
start_tangent  row 1 of the first node, imposed with start="tangent".
end_tangent    row 1 of the last node, imposed with end="tangent".
continuity     "C2", "C2_smooth", "C3", "C3_smooth", "C2_tol" or "C3_tol"
               (the smoothest curve whose passage points stay within prec).
start, end     end constraints: "none", "zerocurv" or "tangent".
bi_option      two-segment scheme (C3 types), a number 0..2 or the label
               of the scheme dialog: 0 "Cf. N-segm.", 1 "degré 5-6",
               2 "degré 6-5".
tri_option     three-segment scheme (C3 types), 0..3 or its label:
               0 "Cf. N-segm.", 1 "degré 5-4-6", 2 "degré 5-5-5",
               3 "degré 6-4-5".
n_option       N-segment scheme (C3 types), 0..10 or its label:
               0 "degré 64..45", 1 "degré 54..46", 2 "degré 6 minC",
               3 "degré 5 minC", 4 "degré 65..6 minC", 5 "degré 6 min L",
               6 "degré 5 minL", 7 "degré 65..6 minL", 8 "degré 6 minL-C",
               9 "degré 5 minL-C", 10 "degré 65..6 minL-C".
c1n1, cmuc     weights of the N-segment schemes.
cliss          smoothing weight (the smoothing types).
compare        a list of settings dicts (keys continuity, start, end,
               bi_option, tri_option, n_option, c1n1, cmuc, cliss; absent
               keys take the defaults), at most 16, each computed on the same
               points, types, radii and tangents; the result's compare lists
               them with their distance to the main curve.

Raises ValueError on bad input and ComputationError when the computation
fails or gives a non-finite value.)";

constexpr const char* PLAN_MOTION_DOC = R"(The fastest feed along the trajectory, from rest to rest, under a
machine's limits, as orvanel-calc's "motion" gives it (the same numbers).

feed    path speed limit (mm/s).
vmax    per-axis speed limits (Vx, Vy), mm/s.
amax    per-axis acceleration limits (Ax, Ay), mm/s^2.
jmax    per-axis jerk limits (Jx, Jy), mm/s^3, or None for no jerk limits.
scale   millimetres per document unit.
period  seconds between two timed samples.

Returns a dict: time (float, s), stops (k,) the arc lengths (mm) where the
feed stops, stations (m, 4) columns s, t, speed, path acceleration, and
samples (q, 9) columns t, x, y, vx, vy, ax, ay, jx, jy. Every limit must be
a finite positive number (ValueError); a plan that cannot be made (a single
point, a point of zero speed, too many samples) raises ComputationError.
The plan releases the GIL.)";

}  // namespace

PYBIND11_MODULE(orvanel, m)
{
    m.doc() = MODULE_DOC;
    m.attr("__version__") = ORVANEL_VERSION;

    // Tried in reverse order: a failed computation before other bad input.
    py::register_exception_translator([](std::exception_ptr p) {
        // An exception that is not a request_error leaves this function again, and pybind11 then
        // offers it to the translator registered before this one.
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const request_error& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
    // Derived from RuntimeError, so callers can catch it as such without naming this module.
    py::register_exception<calc_failure>(m, "ComputationError", PyExc_RuntimeError);
    m.attr("ComputationError").attr("__doc__") =
        "A computation that fails on its input (a singular system, too little memory, a non-finite result).";

    // No constructor is bound, so Python code gets a Trajectory only from the module's functions
    // or from another one's compare list. The array properties build a new array at each access; a
    // loop should keep the array in a variable instead of reading the property again.
    py::class_<trajectory>(m, "Trajectory", "A computed trajectory: one node per passage point, every array a copy.")
        .def_property_readonly(
            "ulen", [](const trajectory& t) { return t.res.traj->ulen; }, "Total length of the global parameter.")
        .def_property_readonly(
            "slen", [](const trajectory& t) { return t.res.slen; },
            "Total arc length (relative error below 1e-12 per segment).")
        .def_property_readonly(
            "types",
            [](const trajectory& t) { return node_array<std::int64_t>(t, [](const segtraj* n) { return n->type; }); },
            "Type code of every node: degree 1..7, 0 poly, -1 line, -2 circle (int64, shape (n,)).")
        .def_property_readonly(
            "u0", [](const trajectory& t) { return node_array<double>(t, [](const segtraj* n) { return n->u0; }); },
            "Global parameter at the start of every node's segment (shape (n,)).")
        .def_property_readonly(
            "len", [](const trajectory& t) { return node_array<double>(t, [](const segtraj* n) { return n->len; }); },
            "Parameter length of every node's segment (shape (n,)).")
        .def_property_readonly(
            "prec", [](const trajectory& t) { return node_array<double>(t, [](const segtraj* n) { return n->prec; }); },
            "Precision radius of every node (shape (n,)).")
        .def_property_readonly("coef", &coef_array,
                               "Coefficient block of every node, 9 rows of (x, y) (shape (n, 9, 2)); row 8 is the "
                               "passage point, rows 1..3 the first derivative, half the second and a sixth of the "
                               "third at the node.")
        .def("sample", &sample_array<samples_result>, "n"_a,
             "n + 1 points at equal steps ulen / n of the global parameter (shape (n + 1, 2)), n 1..1000000.")
        .def("sample_arc", &sample_array<arc_samples_result>, "n"_a,
             "n + 1 points at equal steps slen / n of arc length (shape (n + 1, 2)), n 1..1000000.")
        .def("evaluate", &evaluate, "u"_a, py::kw_only(), "derivative"_a = 0,
             "The points at global parameters u (any shape; result shape u.shape + (2,)); with derivative 1..3 the "
             "derivative of that order with respect to the parameter. A parameter at the end of a segment is "
             "evaluated on that segment; beyond both ends the first or last segment is extended. A single point "
             "is a constant curve: that point, zero derivatives.")
        .def("curvature", &curvature, "n"_a,
             "Columns s, kappa, dkappa_ds at the n + 1 positions of sample_arc(n) (shape (n + 1, 3)); "
             "kappa = (x'y'' - y'x'') / |M'|^3, NaN where the speed is zero.")
        .def("joints", &joints,
             "Both one-sided curvature values at every interior node: a dict of arrays node (int64, shape (m,)), "
             "s (m,), kappa and dkappa_ds (m, 2), columns left and right; NaN where undefined.")
        .def("plan_motion", &plan_motion, py::kw_only(), "feed"_a, "vmax"_a, "amax"_a, "jmax"_a = py::none(),
             "scale"_a = motion_limits{}.scale, "period"_a = motion_limits{}.period, PLAN_MOTION_DOC)
        .def("to_dxf", &to_dxf, "path"_a,
             "Writes the trajectory as an ASCII DXF R2000 drawing (millimetres, y upwards): every polynomial segment a "
             "SPLINE of its degree whose control points are its Bezier form, lines as LINE, arcs as ARC. Raises "
             "ValueError for a trajectory of fewer than two points, OSError when the file cannot be written.")
        .def("to_gcode", &to_gcode, "path"_a, py::kw_only(), "tolerance"_a = 0.01, "scale"_a = 1.0, "feed"_a = 600.0,
             "Writes the trajectory as G-code: G21 G90 G17, G0 to the start, G1 chords within tolerance millimetres "
             "of the curve, G2/G3 for arcs, every block at feed (mm/min), machine coordinates the document's times "
             "scale (mm per unit) with y flipped. Raises ValueError for fewer than two points or a tolerance, scale "
             "or feed that is not a positive finite number, OSError when the file cannot be written.")
        .def_property_readonly("compare", &compare_list,
                               "The computations of the compare settings, in their order: dicts of slen, distance "
                               "(the Hausdorff distance to this curve, 0 with a single point) and trajectory.")
        .def("__repr__", [](const trajectory& t) {
            // Python's repr of a float gives the shortest text that reads back as the same number,
            // where std::to_string would cut it to six decimals.
            return "<orvanel.Trajectory of " + std::to_string(t.res.traj->count) + " points, ulen " +
                   py::repr(py::float_(t.res.traj->ulen)).cast<std::string>() + ">";
        });

    // The defaults are the settings record's.
    const calc_settings d;
    // pybind11 pairs these names with the parameters of compute by position. As the parameters all
    // have the same type, a swapped pair would still compile and put values in the wrong fields.
    // The defaults are converted once, when the module is loaded.
    m.def("compute", &compute, COMPUTE_DOC, "points"_a, py::kw_only(), "types"_a = py::none(), "prec"_a = py::none(),
          "start_tangent"_a = py::none(), "end_tangent"_a = py::none(),
          "continuity"_a = name_of_code(d.cont_type, continuity_names),
          "start"_a = name_of_code(d.start_code, end_names), "end"_a = name_of_code(d.end_code, end_names),
          "bi_option"_a = d.bi_option, "tri_option"_a = d.tri_option, "n_option"_a = d.n_option, "c1n1"_a = d.c1n1,
          "cmuc"_a = d.cmuc, "cliss"_a = d.cliss, "compare"_a = py::none());
    m.def("load", &load, LOAD_DOC, "path"_a);
    m.def("compute_document", &compute_document, COMPUTE_DOCUMENT_DOC, "document"_a);
    m.def("read_points", &read_points, READ_POINTS_DOC, "path"_a);
}
