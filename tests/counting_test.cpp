// The counting-out solver called directly: known answers, the survivor test against a ring that
// really removes its elements, the lane searches of every path this processor runs, on both lane
// widths, and the sieve of every path, against the plain search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "counting_kernels.h"
#include "counting_solver.h"
#include "least_step_answers.h"
#include "plain_counting.h"
#include "runnable_paths.h"

namespace {

constexpr std::int32_t INT32_MIN_VALUE = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();

// The oracle: a ring of elements 2..ring_size (element 1 is gone first) from which every step-th
// element is erased, counting from the element after the one last erased, until element 2 goes
// or is the last one left.
bool ring_leaves_second(int ring_size, std::int64_t step) {
    std::vector<int> ring;
    for (int element = 2; element <= ring_size; ++element) ring.push_back(element);
    std::int64_t start = 0;  // where the count starts: the element after the last one erased
    while (ring.size() > 1) {
        const std::int64_t size = static_cast<std::int64_t>(ring.size());
        const std::int64_t at = (start + step - 1) % size;
        if (ring[at] == 2) return false;
        ring.erase(ring.begin() + at);
        start = at;
    }
    return true;
}

std::int32_t ring_least_step(int ring_size) {
    std::int32_t step = 2;
    while (!ring_leaves_second(ring_size, step)) ++step;
    return step;
}

// One lane search: a path's lanes of one width, and the largest ring they take.
struct LaneSearch {
    std::string name;
    std::int32_t (*least_in)(std::int32_t ring_size, std::int32_t first_step,
                             std::int32_t last_step);
    std::int32_t max_ring;

    // The least step from 2 upward.
    std::int32_t least(std::int32_t ring_size) const {
        return least_in(ring_size, 2, INT32_MAX_VALUE);
    }
};

// Both lane searches of every path of the table that this processor runs.
std::vector<LaneSearch> runnable_searches() {
    std::vector<LaneSearch> searches;
    for (const CountingPath& path : runnable_paths(COUNTING_PATHS, "lane search")) {
        searches.push_back({std::string(path.name) + " narrow", path.narrow, NARROW_LANE_MAX_RING});
        searches.push_back({std::string(path.name) + " wide", path.wide, WIDE_LANE_MAX_RING});
    }
    return searches;
}

bool takes(const LaneSearch& search, std::int32_t ring_size) {
    return ring_size >= LANE_MIN_RING && ring_size <= search.max_ring;
}

struct Known {
    const char* label;
    std::int32_t ring_size;
    std::int32_t step;
};
void PrintTo(const Known& known, std::ostream* out) {
    *out << known.label;
}

TEST(LeastStep, GivesKnownAnswers) {
    const Known rows[] = {
        {"2: the survivor test never turns", 2, 2},
        {"3", 3, 2},
        {"4", 4, 5},
        {"5", 5, 2},
        {"6", 6, 4},
        {"7", 7, 3},
        {"8", 8, 11},
        {"12", 12, 16},
        {"16: the largest ring below the lanes", 16, ring_least_step(16)},
        {"17: the smallest ring of the lanes", 17, ring_least_step(17)},
        {"20", 20, 34},
        {"35", 35, 75},
        {"134: the largest answer for 2..150", 134, 513},
        {"0: a count below 1", 0, 2},
        {"a negative ring", -7, 2},
        {"the smallest 32-bit value", INT32_MIN_VALUE, 2},
    };
    const std::vector<LaneSearch> searches = runnable_searches();
    for (const Known& row : rows) {
        EXPECT_EQ(least_step_plain(row.ring_size), row.step) << row.label;
        EXPECT_EQ(least_step(row.ring_size), row.step) << row.label;
        for (const LaneSearch& search : searches) {
            if (!takes(search, row.ring_size)) continue;
            EXPECT_EQ(search.least(row.ring_size), row.step) << row.label << ", " << search.name;
        }
    }
}

TEST(LeastStep, FindsNoStepForARingOfOne) {
    EXPECT_EQ(least_step_plain(1), NO_STEP);
    EXPECT_EQ(least_step(1), NO_STEP);
}

TEST(LeastStep, GivesTheLargestAnswerUpTo150At134) {
    std::int32_t largest = 0;
    std::int32_t where = 0;
    for (std::int32_t ring_size = 2; ring_size <= 150; ++ring_size) {
        const std::int32_t step = least_step(ring_size);
        if (step > largest) {
            largest = step;
            where = ring_size;
        }
    }
    EXPECT_EQ(largest, 513);
    EXPECT_EQ(where, 134);
}

struct Survival {
    const char* label;
    std::int32_t ring_size;
    std::int32_t step;
    bool last;
};

TEST(SecondIsLast, AnswersTheSurvivorTest) {
    const Survival rows[] = {
        {"a ring of 2 keeps element 2", 2, 2, true},
        {"element 2 goes second", 4, 2, false},
        {"element 2 goes at the end", 4, 4, false},
        {"element 2 stays", 4, 5, true},
        {"a ring of 1 has no element 2", 1, 2, false},
        {"a ring of 0", 0, 9, true},
        {"a negative ring", -3, 7, true},
        {"the smallest 32-bit ring", INT32_MIN_VALUE, 2, true},
        {"the largest step", 5, INT32_MAX_VALUE, ring_leaves_second(5, INT32_MAX_VALUE)},
        {"the largest step, longer ring", 1000, INT32_MAX_VALUE,
         ring_leaves_second(1000, INT32_MAX_VALUE)},
        {"a step of 1", 3, 1, false},
    };
    for (const Survival& row : rows) {
        EXPECT_EQ(second_is_last(row.ring_size, row.step), row.last) << row.label;
    }
}

TEST(SecondIsLast, AgreesWithARealRing) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> ring_size(2, 300);
    std::uniform_int_distribution<int> step(1, 3000);
    for (int round = 0; round < 3000; ++round) {
        const int n = ring_size(rng);
        const int m = step(rng);
        ASSERT_EQ(second_is_last(n, m), ring_leaves_second(n, m)) << "ring " << n << ", step " << m;
    }
}

TEST(LeastStep, AgreesWithARealRingOnRandomRings) {
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> ring_size(2, 300);
    for (int round = 0; round < 25; ++round) {
        const int n = ring_size(rng);
        ASSERT_EQ(least_step(n), ring_least_step(n)) << "ring " << n;
    }
}

// Every ring from -2 to 1500 and two larger ones. They take least_step below the lanes' smallest
// ring (17, searched by the plain loop), and every lane search from there through rings so small
// that candidates too large to start in a lane are tested in the plain loop, and through rings
// too small for the refill of all lanes in one go (below 33 with 32 lanes).
TEST(LaneSearches, AgreeWithThePlainSearch) {
    std::vector<std::int32_t> rings = {2048, 4999};
    for (std::int32_t ring_size = -2; ring_size <= 1500; ++ring_size) {
        if (ring_size != 1) rings.push_back(ring_size);
    }
    const std::vector<LaneSearch> searches = runnable_searches();
    for (const std::int32_t ring_size : rings) {
        const std::int32_t expected = least_step_plain(ring_size);
        ASSERT_EQ(least_step(ring_size), expected) << "ring " << ring_size << ", least_step";
        for (const LaneSearch& search : searches) {
            if (!takes(search, ring_size)) continue;
            ASSERT_EQ(search.least(ring_size), expected)
                << "ring " << ring_size << ", " << search.name;
        }
    }
}

// The largest ring of the 16-bit lanes, past which least_step takes the 32-bit lanes, on both
// widths of every path; the plain search would take too long here.
TEST(LaneSearches, AgreeAtTheNarrowLimit) {
    const std::int32_t expected = least_step(NARROW_LANE_MAX_RING);
    EXPECT_NE(expected, NO_STEP);
    for (const LaneSearch& search : runnable_searches()) {
        EXPECT_EQ(search.least(NARROW_LANE_MAX_RING), expected) << search.name;
    }
}

// Whether least_step and every search that takes the ring give step for it.
::testing::AssertionResult give_everywhere(const std::vector<LaneSearch>& searches,
                                           std::int32_t ring_size, std::int32_t step) {
    const std::int32_t found = least_step(ring_size);
    if (found != step) {
        return ::testing::AssertionFailure()
               << "least_step gives " << found << " for the ring " << ring_size << ", not " << step;
    }
    for (const LaneSearch& search : searches) {
        if (!takes(search, ring_size)) continue;
        const std::int32_t lanes = search.least(ring_size);
        if (lanes != step) {
            return ::testing::AssertionFailure()
                   << search.name << " gives " << lanes << " for the ring " << ring_size << ", not "
                   << step;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every ring from 2 to 3000 on every lane search that takes it, against the plain search's
// answers checked in once: rings on both sides of where the searches go over to candidates in
// lock step, and groups of every size up to more than a thousand candidates. The rings are taken
// in ranges of about the same work (a ring's grows about as its square), which run side by side.
struct RingRange {
    std::int32_t first;
    std::int32_t last;
};
void PrintTo(const RingRange& range, std::ostream* out) {
    *out << "rings " << range.first << " to " << range.last;
}

class PlainAnswersUpTo3000 : public ::testing::TestWithParam<RingRange> {};

TEST_P(PlainAnswersUpTo3000, GivenByTheLaneSearches) {
    const std::vector<LaneSearch> searches = runnable_searches();
    for (std::int32_t ring_size = GetParam().first; ring_size <= GetParam().last; ++ring_size) {
        ASSERT_TRUE(give_everywhere(searches, ring_size, LEAST_STEPS[ring_size - 2]));
    }
}

INSTANTIATE_TEST_SUITE_P(LaneSearches, PlainAnswersUpTo3000,
                         ::testing::Values(RingRange{2, 1500}, RingRange{1501, 1900},
                                           RingRange{1901, 2200}, RingRange{2201, 2450},
                                           RingRange{2451, 2650}, RingRange{2651, 2850},
                                           RingRange{2851, PLAIN_SEARCH_LAST_RING}),
                         [](const ::testing::TestParamInfo<RingRange>& info) {
                             return "rings_" + std::to_string(info.param.first) + "_to_" +
                                    std::to_string(info.param.last);
                         });

// Rings about the limits of the lanes' words, with the plain search's answers (found once: it
// takes seconds a ring there): the largest ring of the 16-bit lanes and the rings past it, whose
// counts reach 2^15, and counts about 2^16, which the 16-bit words cannot hold. (The ring of
// 65536, whose least step is 316842, would take too long.) Each ring is a test of its own.
class PlainAnswersAboutTheWordLimits : public ::testing::TestWithParam<Known> {};

TEST_P(PlainAnswersAboutTheWordLimits, GivenByTheLaneSearches) {
    EXPECT_TRUE(give_everywhere(runnable_searches(), GetParam().ring_size, GetParam().step))
        << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    LaneSearches, PlainAnswersAboutTheWordLimits,
    ::testing::Values(Known{"32759", 32759, 30988},
                      Known{"32760: the largest ring of the 16-bit lanes", 32760, 74260},
                      Known{"32761", 32761, 48533}, Known{"32762", 32762, 3081},
                      Known{"32763", 32763, 31688}, Known{"32764", 32764, 1803},
                      Known{"32765", 32765, 19990}, Known{"32766", 32766, 47274},
                      Known{"32767", 32767, 30195},
                      Known{"32768: a count of 2^15 - 1", 32768, 37344},
                      Known{"32769: a count of 2^15", 32769, 2}, Known{"32770", 32770, 16716},
                      Known{"65535", 65535, 17270}, Known{"65537: a count of 2^16", 65537, 2}),
    [](const ::testing::TestParamInfo<Known>& info) {
        return "ring_" + std::to_string(info.param.ring_size);
    });

}  // namespace

namespace {

// The first step from 2 upward found by searching the steps in consecutive ranges of width.
std::int32_t least_by_ranges(const LaneSearch* search, std::int32_t ring_size, std::int32_t width) {
    for (std::int32_t first = 2;; first += width) {
        const std::int32_t last = first + (width - 1);
        const std::int32_t step = search != nullptr ? search->least_in(ring_size, first, last)
                                                    : least_step_in(ring_size, first, last);
        if (step != NO_STEP) return step;
    }
}

}  // namespace

// Searched range by range, as counting_out does when it shows its progress, every search gives
// the answer of the whole search: ranges narrower and wider than a set of lanes, some of them
// ending just before the answer or at it.
TEST(LaneSearches, GiveTheSameAnswerRangeByRange) {
    const std::vector<LaneSearch> searches = runnable_searches();
    for (const std::int32_t ring_size : {3, 16, 17, 40, 134, 1000, 4999}) {
        const std::int32_t expected = least_step_plain(ring_size);
        for (const std::int32_t width : {1, 7, 64, 1000, expected - 1, expected - 2}) {
            if (width < 1) continue;
            EXPECT_EQ(least_by_ranges(nullptr, ring_size, width), expected)
                << "ring " << ring_size << ", ranges of " << width;
            for (const LaneSearch& search : searches) {
                if (!takes(search, ring_size)) continue;
                EXPECT_EQ(least_by_ranges(&search, ring_size, width), expected)
                    << "ring " << ring_size << ", ranges of " << width << ", " << search.name;
            }
        }
        EXPECT_EQ(least_step_in(ring_size, 2, expected - 1 > 2 ? expected - 1 : 2),
                  expected == 2 ? 2 : NO_STEP)
            << "ring " << ring_size << ", the range that stops before the answer";
    }
}

namespace {

// The sieve of every path this processor runs.
std::vector<CountingPath> runnable_sieves() {
    return runnable_paths(COUNTING_PATHS, "sieve");
}

// What the sieve found for a ring: its least step, or NO_STEP with every step below next failing
// (next is 2 for a ring the sieve did not walk).
struct RingAnswer {
    std::int32_t step;
    std::int64_t next;
};

// The rings answered together as the case loop answers them: by path's sieve, and each ring it
// leaves by least_step_in from where the sieve left it.
struct Together {
    std::vector<RingAnswer> answers;  // what the sieve found
    std::vector<std::int32_t> steps;  // the least steps
    std::size_t sieved = 0;           // how many rings the sieve answered
};

Together least_steps_together(const CountingPath& path, const std::vector<std::int32_t>& rings) {
    static RingTable table;
    table_clear(table);
    for (const std::int32_t ring_size : rings) table_add(table, ring_size);
    table_start(table, 2, INT32_MAX_VALUE);
    while (table_walk_on(path, table, std::int64_t{1} << 40)) {
    }
    Together together;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const std::int32_t found = table_step(table, static_cast<std::int32_t>(i));
        RingAnswer answer = {found, 2};
        std::int32_t step = found;
        if (found != TABLE_OPEN) {
            together.sieved += rings[i] >= 2;
        } else {
            answer = {NO_STEP, table.next_step};
            step = least_step_in(rings[i], static_cast<std::int32_t>(answer.next), INT32_MAX_VALUE);
        }
        together.answers.push_back(answer);
        together.steps.push_back(step);
    }
    return together;
}

// Whether every step that the sieve says it tried for a ring it left fails for that ring.
::testing::AssertionResult tried_before_next(std::int32_t ring_size, const RingAnswer& answer) {
    if (answer.step != NO_STEP || answer.next == 2) return ::testing::AssertionSuccess();
    const std::int32_t last = static_cast<std::int32_t>(answer.next - 1);
    const std::int32_t found = least_step_in(ring_size, 2, last);
    if (found == NO_STEP) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the ring " << ring_size << " is left from step "
                                         << answer.next << ", but step " << found << " holds";
}

// Every ring from 2 to 3000 in one batch, against the plain search's answers: all but a few of
// them answered by the sieve, on every count up to its largest, the rest left to the lane search
// of each ring.
TEST(Sieve, GivesThePlainAnswersUpTo3000) {
    std::vector<std::int32_t> rings;
    for (std::int32_t ring_size = 2; ring_size <= PLAIN_SEARCH_LAST_RING; ++ring_size) {
        rings.push_back(ring_size);
    }
    for (const CountingPath& path : runnable_sieves()) {
        const Together together = least_steps_together(path, rings);
        EXPECT_GT(together.sieved, rings.size() / 2) << path.name;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            ASSERT_EQ(together.steps[i], LEAST_STEPS[i])
                << "ring " << rings[i] << ", " << path.name;
            ASSERT_TRUE(tried_before_next(rings[i], together.answers[i])) << path.name;
        }
    }
}

// Tables of every ring from 2 up to a bound, each on every path this processor runs, against the
// answers checked in: up to the largest ring of the 16-bit walk, which takes the whole table, and
// up to 40,000, which the 32-bit walk takes until the rings above the 16-bit lanes are closed (the
// ring sizes and the least steps reach the quotient intervals of every length there).
struct TableOnPath {
    std::int32_t last_ring;
    CountingPath path;
};
void PrintTo(const TableOnPath& row, std::ostream* out) {
    *out << "rings 2 to " << row.last_ring << " on " << row.path.name;
}

std::vector<TableOnPath> tables_on_paths() {
    std::vector<TableOnPath> rows;
    for (const std::int32_t last_ring : {NARROW_SIEVE_MAX_RING, LEAST_STEPS_LAST_RING}) {
        for (const CountingPath& path : runnable_sieves()) rows.push_back({last_ring, path});
    }
    return rows;
}

class WholeTables : public ::testing::TestWithParam<TableOnPath> {};

TEST_P(WholeTables, GiveTheCheckedInAnswers) {
    std::vector<std::int32_t> rings;
    for (std::int32_t ring_size = 2; ring_size <= GetParam().last_ring; ++ring_size) {
        rings.push_back(ring_size);
    }
    const Together together = least_steps_together(GetParam().path, rings);
    EXPECT_GT(together.sieved, rings.size() - 10);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        ASSERT_EQ(together.steps[i], LEAST_STEPS[i]) << "ring " << rings[i];
        ASSERT_TRUE(tried_before_next(rings[i], together.answers[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Sieve, WholeTables, ::testing::ValuesIn(tables_on_paths()),
                         [](const ::testing::TestParamInfo<TableOnPath>& info) {
                             return "rings_2_to_" + std::to_string(info.param.last_ring) + "_" +
                                    info.param.path.name;
                         });

struct Batch {
    const char* label;
    std::vector<std::int32_t> rings;
};

// The answers of a ring: from the checked-in table, or for the few rings outside it the known
// answers of the lane searches' tests.
std::int32_t expected_step(std::int32_t ring_size) {
    if (ring_size < 2) return 2;
    if (ring_size <= LEAST_STEPS_LAST_RING) return LEAST_STEPS[ring_size - 2];
    if (ring_size == 32760) return 74260;
    if (ring_size == 32761) return 48533;
    return least_step_plain(ring_size);
}

// Batches in any order, with repeats and with rings the sieve does not take: every ring gets its
// own answer in its own place.
TEST(Sieve, AnswersRingsInAnyOrderWithRepeats) {
    const Batch batches[] = {
        {"unordered with repeats", {1000, 2, 500, 1000, 3, 17, 16, 399, 400}},
        {"the same rings again and again", {3000, 2999, 2, 2, 2, 3000, 2999, 2}},
        {"rings the sieve does not take among those it does",
         {5, 0, -5, INT32_MIN_VALUE, 32761, 300, 2, 200}},
        {"the largest ring of the sieve with small ones", {32760, 700, 600, 500, 17, 2}},
        {"both sides of the 16-bit walk's largest ring, unordered with repeats",
         {34000, 33000, 2, 34000, 32761, 100, 32760, 33000, 32759, 2}},
        {"no ring", {}},
    };
    for (const Batch& batch : batches) {
        for (const CountingPath& path : runnable_sieves()) {
            const Together together = least_steps_together(path, batch.rings);
            for (std::size_t i = 0; i < batch.rings.size(); ++i) {
                EXPECT_EQ(together.steps[i], expected_step(batch.rings[i]))
                    << batch.label << ": ring " << batch.rings[i] << ", " << path.name;
                EXPECT_TRUE(tried_before_next(batch.rings[i], together.answers[i]))
                    << batch.label << ", " << path.name;
            }
        }
    }
}

// Whether the sieve goes is decided from the distinct sizes of the rings it takes, before it
// starts: a lone ring, or two whose sizes add up to less than sieve_pays asks, go to the lane
// search at once; once the rings left open no longer pay for it, the sieve leaves them, every
// step below where it stopped tried.
TEST(Sieve, DecidesBeforeItStartsAndLeavesTheRingsThatNoLongerPay) {
    const Batch batches[] = {
        {"a lone ring", {1000}},
        {"a lone ring twice", {1000, 1000}},
        {"the ring of 2 alone", {2}},
        {"two small rings", {2, 3}},
        {"sizes adding up to just enough", {1000, 498, 2}},
        {"sizes adding up to one less", {1000, 497, 2}},
        {"enough until the ring of 2 is answered", {1000, 499, 2}},
        {"a repeat counted once", {1000, 498, 498, 2}},
        {"many rings, a few large ones left", {2900, 2800, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
    };
    for (const Batch& batch : batches) {
        std::vector<std::int32_t> distinct;
        std::int64_t sizes = 0;
        std::int32_t largest = 0;
        for (const std::int32_t ring_size : batch.rings) {
            if (std::find(distinct.begin(), distinct.end(), ring_size) != distinct.end()) continue;
            distinct.push_back(ring_size);
            sizes += ring_size;
            largest = std::max(largest, ring_size);
        }
        const bool runs = sieve_pays(sizes, largest);
        for (const CountingPath& path : runnable_sieves()) {
            const Together together = least_steps_together(path, batch.rings);
            EXPECT_EQ(together.sieved > 0, runs) << batch.label << ", " << path.name;
            for (std::size_t i = 0; i < batch.rings.size(); ++i) {
                EXPECT_EQ(together.steps[i], expected_step(batch.rings[i]))
                    << batch.label << ": ring " << batch.rings[i] << ", " << path.name;
                EXPECT_TRUE(tried_before_next(batch.rings[i], together.answers[i]))
                    << batch.label << ", " << path.name;
            }
        }
    }
}

struct StepRange {
    const char* label;
    std::int32_t first;
    std::int32_t last;
};

// The walks of every path this processor runs, of both lane widths, and the largest ring each
// takes.
struct SieveWalk {
    std::string name;
    SieveKernel* walk;
    std::int32_t max_ring;
};

std::vector<SieveWalk> runnable_walks() {
    std::vector<SieveWalk> walks;
    for (const CountingPath& path : runnable_sieves()) {
        walks.push_back(
            {std::string(path.name) + " narrow", path.narrow_sieve, NARROW_SIEVE_MAX_RING});
        walks.push_back({std::string(path.name) + " wide", path.wide_sieve, INT32_MAX_VALUE});
    }
    return walks;
}

// The rings of sizes, distinct and increasing, walked by walk group after group over the steps
// from first to last, without the sieve's own judgement of when it pays: what each ring was
// closed with (NO_STEP for those left open), and the first step not walked.
struct Walked {
    std::vector<std::int32_t> steps;
    std::int64_t next = 0;
};

Walked walk_rings(SieveKernel* walk, const std::vector<std::int32_t>& sizes, std::int32_t first,
                  std::int32_t last, int groups) {
    std::vector<std::int32_t> table_sizes = sizes;
    std::vector<std::uint64_t> open(sizes.size() / 64 + 1);
    SieveTable table = {table_sizes.data(), open.data(), 0, -1, 0, 0, 0, {}};
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        open[j / 64] |= std::uint64_t{1} << (j % 64);
        table.last = static_cast<std::int32_t>(j);
        table.open_sizes += sizes[j];
        ++table.open_count;
    }
    Walked walked;
    walked.next = first;
    for (int group = 0; group < groups && table.open_count > 0 && walked.next <= last; ++group) {
        walked.next = walk(table, static_cast<std::int32_t>(walked.next), last);
    }
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        const bool is_open = (open[j / 64] >> (j % 64) & 1) != 0;
        walked.steps.push_back(is_open ? NO_STEP : table_sizes[j]);
    }
    return walked;
}

// The sieve's walks themselves over ranges of steps, on the largest rings the 16-bit walk takes,
// whose counts and sums come closest to the 16-bit words' limit, on both widths: a walk closes each
// ring whose least step in the range it meets with that step, as the lane search finds it, and
// says how far it tested. The ranges start anywhere, end within a group, hold the least steps of
// the largest rings or reach the largest step.
TEST(Sieve, GivesTheLaneSearchesAnswersInARangeAtTheWordLimit) {
    const StepRange ranges[] = {
        {"from 2, ending within a group", 2, 300},
        {"about the least step of 32759", 30900, 31100},
        {"about the least step of 32760", 74200, 74300},
        {"up to the largest step", INT32_MAX_VALUE - 300, INT32_MAX_VALUE},
    };
    std::vector<std::int32_t> rings;
    for (std::int32_t ring_size = NARROW_SIEVE_MAX_RING - 10; ring_size <= NARROW_SIEVE_MAX_RING;
         ++ring_size) {
        rings.push_back(ring_size);
    }
    for (const StepRange& range : ranges) {
        std::vector<std::int32_t> expected;
        for (const std::int32_t ring_size : rings) {
            expected.push_back(least_step_in(ring_size, range.first, range.last));
        }
        for (const SieveWalk& walk : runnable_walks()) {
            const Walked walked = walk_rings(walk.walk, rings, range.first, range.last, 1 << 30);
            EXPECT_GT(walked.next, range.first) << range.label << ", " << walk.name;
            EXPECT_LE(walked.next, std::int64_t{range.last} + 1)
                << range.label << ", " << walk.name;
            for (std::size_t i = 0; i < rings.size(); ++i) {
                if (walked.steps[i] != NO_STEP) {
                    EXPECT_EQ(walked.steps[i], expected[i])
                        << range.label << ": ring " << rings[i] << ", " << walk.name;
                } else if (walked.next > range.last) {
                    EXPECT_EQ(expected[i], NO_STEP)
                        << range.label << ": ring " << rings[i] << ", " << walk.name;
                } else {
                    EXPECT_EQ(least_step_in(rings[i], range.first,
                                            static_cast<std::int32_t>(walked.next - 1)),
                              NO_STEP)
                        << range.label << ": ring " << rings[i] << ", " << walk.name;
                }
            }
        }
    }
}

// Where the 32-bit walk's turn changes its form: at the counts about the group's first step m0
// (past it the quotient is 0 and the base stays m0), at counts where the quotient m0 div k changes
// and the base wraps, and with groups that start below, at and above the ring itself. Each range
// is walked group by group over a few rings about its ring, on both widths where they fit, and
// every ring closed or left open as the lane search over the same steps says.
TEST(Sieve, GivesTheLaneSearchesAnswersWhereTheTurnChangesItsForm) {
    struct Edge {
        const char* label;
        std::int32_t ring;   // the rings walked are ring - 3 to ring + 3
        std::int64_t first;  // the range's first step
    };
    std::vector<Edge> edges;
    for (const std::int32_t ring : {5000, 32761, 40000, 65537}) {
        const std::int64_t k = ring - 1;
        const Edge ring_edges[] = {
            {"a group that starts well below the ring", ring, k / 3},
            {"a group that ends at the ring's count", ring, k - 95},
            {"a group that starts at the ring's count", ring, k},
            {"a group that starts just past the ring", ring, k + 2},
            {"a quotient of 2 from the ring's count on", ring, 2 * k},
            {"a quotient that changes at the ring's count", ring, 3 * k - 1},
            {"a quotient that changes just below the ring", ring, 7 * (k - 2) + 6},
            {"a large quotient", ring, 1000 * k + 17},
        };
        edges.insert(edges.end(), std::begin(ring_edges), std::end(ring_edges));
    }
    for (const Edge& edge : edges) {
        std::vector<std::int32_t> rings;
        for (std::int32_t ring_size = edge.ring - 3; ring_size <= edge.ring + 3; ++ring_size) {
            rings.push_back(ring_size);
        }
        const std::int32_t first = static_cast<std::int32_t>(edge.first);
        const std::int32_t last = first + 600;
        std::vector<std::int32_t> expected;
        for (const std::int32_t ring_size : rings) {
            expected.push_back(least_step_in(ring_size, first, last));
        }
        for (const SieveWalk& walk : runnable_walks()) {
            if (edge.ring + 3 > walk.max_ring) continue;
            const Walked walked = walk_rings(walk.walk, rings, first, last, 1 << 30);
            for (std::size_t i = 0; i < rings.size(); ++i) {
                const std::int32_t walked_step = walked.next > last || walked.steps[i] != NO_STEP
                                                     ? walked.steps[i]
                                                     : expected[i];
                EXPECT_EQ(walked_step, expected[i]) << edge.label << ": ring " << rings[i]
                                                    << " from step " << first << ", " << walk.name;
            }
        }
    }
}

}  // namespace
