// The vector helpers of common/simd.h on every kernel target this processor runs, as each target
// builds them (simd_kernels.cpp): every helper on lanes of 8 to 64 bits, signed and unsigned, in
// vectors of 16, 32 and 64 bytes, against a plain loop over the lanes, on random lanes, on lanes
// at the limits of their type, where wrapping sums overflow, and with one lane set at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "runnable_paths.h"
#include "simd_kernels.h"

namespace {

class SimdHelpers : public testing::TestWithParam<SimdPath> {};

template <class T>
T lane_of(const std::uint8_t* bytes, int i) {
    T value;
    std::memcpy(&value, bytes + i * static_cast<int>(sizeof(T)), sizeof value);
    return value;
}

template <class T>
std::int64_t shown(T value) {
    return static_cast<std::int64_t>(value);
}

// The first lane where got differs from want(i), as text, or "" where none does.
template <class T, class Want>
std::string first_wrong_lane(const char* helper, const std::uint8_t* got, int lanes, Want want) {
    for (int i = 0; i < lanes; ++i) {
        if (lane_of<T>(got, i) != want(i)) {
            std::ostringstream text;
            text << helper << ": lane " << i << " is " << shown(lane_of<T>(got, i)) << ", not "
                 << shown(want(i));
            return text.str();
        }
    }
    return "";
}

// Every helper on the vectors a and b of lanes T, vector_bytes long, against the plain loops.
template <class T>
void expect_helpers(const SimdPath& path, int vector_bytes, const std::uint8_t* a,
                    const std::uint8_t* b, const std::string& label) {
    using U = std::make_unsigned_t<T>;
    const int lanes = vector_bytes / static_cast<int>(sizeof(T));
    SimdResults got;
    path.lanes(sizeof(T), std::is_signed_v<T>, vector_bytes, a, b, got);
    const auto A = [&](int i) { return lane_of<T>(a, i); };
    const auto B = [&](int i) { return lane_of<T>(b, i); };
    const std::string wrong[] = {
        first_wrong_lane<T>("wrapping_add", got.sum, lanes,
                            [&](int i) {
                                return static_cast<T>(static_cast<U>(A(i) + U{0}) +
                                                      static_cast<U>(B(i)));
                            }),
        first_wrong_lane<T>("wrapping_sub", got.difference, lanes,
                            [&](int i) {
                                return static_cast<T>(
                                    static_cast<U>(static_cast<U>(A(i)) - static_cast<U>(B(i))));
                            }),
        first_wrong_lane<T>("max", got.larger, lanes,
                            [&](int i) { return A(i) > B(i) ? A(i) : B(i); }),
        first_wrong_lane<T>("min", got.smaller, lanes,
                            [&](int i) { return A(i) < B(i) ? A(i) : B(i); }),
        first_wrong_lane<T>("splat", got.splat, lanes, [&](int) { return B(0); }),
        first_wrong_lane<T>("iota", got.iota, lanes, [&](int i) { return static_cast<T>(i); }),
        first_wrong_lane<T>("broadcast_lane<1>", got.broadcast, lanes, [&](int) { return A(1); }),
        first_wrong_lane<T>("rotate<3>", got.rotated, lanes,
                            [&](int i) { return A((i + 3) % lanes); }),
        first_wrong_lane<T>("swap_pairs", got.swapped, lanes, [&](int i) { return A(i ^ 1); }),
        first_wrong_lane<T>("load", got.reloaded, lanes,
                            [&](int i) { return lane_of<T>(a + 1, i); }),
    };
    for (const std::string& w : wrong) EXPECT_EQ(w, "") << label;
    T largest = A(0);
    U ored = 0;
    std::uint64_t bits = 0;
    for (int i = 0; i < lanes; ++i) {
        largest = A(i) > largest ? A(i) : largest;
        ored = static_cast<U>(ored | static_cast<U>(A(i)));
        if (A(i) != 0 && i < 64) bits |= std::uint64_t{1} << i;
    }
    EXPECT_EQ(shown(lane_of<T>(got.largest, 0)), shown(largest)) << label << ": largest_lane";
    EXPECT_EQ(shown(lane_of<U>(got.ored, 0)), shown(ored)) << label << ": or_of_lanes";
    EXPECT_EQ(got.any, ored != 0) << label << ": any";
    EXPECT_EQ(got.has_lane_bits, lanes <= 8 * static_cast<int>(sizeof(T))) << label;
    if (got.has_lane_bits) {
        EXPECT_EQ(got.lane_bits, bits) << label << ": lane_bits";
    }
}

// The helpers on lanes T in vectors of every width: random lanes, lanes at the type's limits
// (every sum and difference of two wraps somewhere), a vector of zeros, and one lane set.
template <class T>
void expect_helpers_on_every_width(const SimdPath& path, std::mt19937& rng, const char* type) {
    constexpr T LOW = std::numeric_limits<T>::min();
    constexpr T HIGH = std::numeric_limits<T>::max();
    for (const int vector_bytes : {16, 32, 64}) {
        const int lanes = vector_bytes / static_cast<int>(sizeof(T));
        const std::string label =
            std::string(path.name) + ", " + type + " in " + std::to_string(vector_bytes) + " bytes";
        std::vector<std::uint8_t> a(SIMD_TEST_MAX_BYTES + 8);
        std::vector<std::uint8_t> b(SIMD_TEST_MAX_BYTES);
        const auto set = [](std::vector<std::uint8_t>& v, int i, T value) {
            std::memcpy(v.data() + i * static_cast<int>(sizeof(T)), &value, sizeof value);
        };
        for (int round = 0; round < 20; ++round) {
            for (std::uint8_t& byte : a) byte = static_cast<std::uint8_t>(rng());
            for (std::uint8_t& byte : b) byte = static_cast<std::uint8_t>(rng());
            expect_helpers<T>(path, vector_bytes, a.data(), b.data(),
                              label + ", random " + std::to_string(round));
        }
        const T limits[] = {LOW,
                            HIGH,
                            static_cast<T>(LOW + 1),
                            static_cast<T>(HIGH - 1),
                            0,
                            static_cast<T>(1),
                            static_cast<T>(-1)};
        for (int i = 0; i < lanes; ++i) {
            set(a, i, limits[i % std::size(limits)]);
            set(b, i, limits[(i + 1 + i / 7) % std::size(limits)]);
        }
        expect_helpers<T>(path, vector_bytes, a.data(), b.data(), label + ", limits");
        std::fill(a.begin(), a.end(), 0);
        expect_helpers<T>(path, vector_bytes, a.data(), b.data(), label + ", zeros");
        for (int i = 0; i < lanes; ++i) {
            std::fill(a.begin(), a.end(), 0);
            set(a, i, i % 2 == 0 ? HIGH : LOW);
            expect_helpers<T>(path, vector_bytes, a.data(), b.data(),
                              label + ", lane " + std::to_string(i) + " alone");
        }
    }
}

TEST_P(SimdHelpers, GiveWhatPlainLoopsOverTheLanesGive) {
    std::mt19937 rng(31);
    expect_helpers_on_every_width<std::int8_t>(GetParam(), rng, "int8");
    expect_helpers_on_every_width<std::uint8_t>(GetParam(), rng, "uint8");
    expect_helpers_on_every_width<std::int16_t>(GetParam(), rng, "int16");
    expect_helpers_on_every_width<std::uint16_t>(GetParam(), rng, "uint16");
    expect_helpers_on_every_width<std::int32_t>(GetParam(), rng, "int32");
    expect_helpers_on_every_width<std::uint32_t>(GetParam(), rng, "uint32");
    expect_helpers_on_every_width<std::int64_t>(GetParam(), rng, "int64");
    expect_helpers_on_every_width<std::uint64_t>(GetParam(), rng, "uint64");
}

TEST_P(SimdHelpers, HaveTheirTargetsWidthAndConstants) {
    const SimdPath& path = GetParam();
    EXPECT_EQ(path.vector_bytes(), path.listed_vector_bytes);
    EXPECT_EQ(path.lowest(), std::numeric_limits<std::int32_t>::min());
    // with_constant clamps to its range; for_each_constant calls in order, once each.
    const int expected[][2] = {{-5, 1000001}, {0, 1000001}, {1, 1000001},   {3, 3000123},
                               {6, 6123456},  {7, 6123456}, {1000, 6123456}};
    for (const auto& row : expected) EXPECT_EQ(path.constants(row[0]), row[1]) << row[0];
}

std::string simd_path_name(const testing::TestParamInfo<SimdPath>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, SimdHelpers, testing::ValuesIn(runnable_paths(SIMD_PATHS, "simd")),
                         simd_path_name);

}  // namespace
