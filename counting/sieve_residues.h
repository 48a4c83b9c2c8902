// The residues that the sieve reads for its small counts, made at compile time: the same bytes on
// every processor, and nothing to build at run time.
#pragma once

#include <cstdint>

// The most steps of a sieve's group that the rows serve.
inline constexpr std::int32_t SIEVE_RESIDUE_STEPS = 256;

// Where the row of count k starts: the rows of 1 to k - 1 come before it, the row of j holding
// j + SIEVE_RESIDUE_STEPS entries.
constexpr std::int32_t sieve_residue_row(std::int32_t k) {
    return (k - 1) * k / 2 + (k - 1) * SIEVE_RESIDUE_STEPS;
}

// For every count k from 1 to SIEVE_RESIDUE_STEPS - 1, the row of t mod k for t from 0 to
// k + SIEVE_RESIDUE_STEPS - 1, from SIEVE_RESIDUES[sieve_residue_row(k)] on.
extern const std::uint8_t* const SIEVE_RESIDUES;
