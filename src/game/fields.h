// The members of a plain struct, one by one, in their declared order,
// without a list of them written anywhere else: whatever walks a struct this
// way (the state hash) takes a member added later as well, and a struct too
// large for the walk fails to build.
#pragma once

#include <cstddef>
#include <type_traits>

namespace vuro::fields {

// Stands for a value of any type in a brace initialiser.
struct AnyValue {
    template <typename T>
    operator T() const;
};

// How many members the aggregate T has: the most values it can be
// initialised from, one per member.
template <typename T, typename... Values>
consteval std::size_t count() {
    if constexpr (requires { T{Values{}..., AnyValue{}}; })
        return count<T, Values..., AnyValue>();
    else
        return sizeof...(Values);
}

template <typename T>
constexpr std::size_t count_of = count<std::remove_cvref_t<T>>();

// Calls `visit` with each member of `value`, in order.
template <typename T, typename Visit>
void for_each(T& value, Visit&& visit) {
    constexpr std::size_t n = count_of<T>;
    static_assert(n >= 1 && n <= 16, "walk structs of 1 to 16 members");
    // clang-format off
    if constexpr (n == 1) { auto& [a] = value; visit(a); }
    else if constexpr (n == 2) { auto& [a, b] = value; visit(a), visit(b); }
    else if constexpr (n == 3) { auto& [a, b, c] = value; visit(a), visit(b), visit(c); }
    else if constexpr (n == 4) { auto& [a, b, c, d] = value; visit(a), visit(b), visit(c), visit(d); }
    else if constexpr (n == 5) { auto& [a, b, c, d, e] = value; visit(a), visit(b), visit(c), visit(d), visit(e); }
    else if constexpr (n == 6) {
        auto& [a, b, c, d, e, f] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f);
    } else if constexpr (n == 7) {
        auto& [a, b, c, d, e, f, g] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g);
    } else if constexpr (n == 8) {
        auto& [a, b, c, d, e, f, g, h] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h);
    } else if constexpr (n == 9) {
        auto& [a, b, c, d, e, f, g, h, i] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i);
    } else if constexpr (n == 10) {
        auto& [a, b, c, d, e, f, g, h, i, j] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
    } else if constexpr (n == 11) {
        auto& [a, b, c, d, e, f, g, h, i, j, k] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k);
    } else if constexpr (n == 12) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k), visit(l);
    } else if constexpr (n == 13) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k), visit(l), visit(m);
    } else if constexpr (n == 14) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k), visit(l), visit(m), visit(o);
    } else if constexpr (n == 15) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k), visit(l), visit(m), visit(o), visit(p);
    } else {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q] = value;
        visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h), visit(i), visit(j);
        visit(k), visit(l), visit(m), visit(o), visit(p), visit(q);
    }
    // clang-format on
}

}  // namespace vuro::fields
