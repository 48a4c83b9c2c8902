#include "sieve_residues.h"

namespace {

struct Residues {
    std::uint8_t at[sieve_residue_row(SIEVE_RESIDUE_STEPS)];
};

constexpr Residues make_residues() {
    Residues residues{};
    for (std::int32_t k = 1; k < SIEVE_RESIDUE_STEPS; ++k) {
        std::int32_t value = 0;
        for (std::int32_t t = sieve_residue_row(k); t < sieve_residue_row(k + 1); ++t) {
            residues.at[t] = static_cast<std::uint8_t>(value);
            if (++value == k) value = 0;
        }
    }
    return residues;
}

constexpr Residues RESIDUES = make_residues();

}  // namespace

const std::uint8_t* const SIEVE_RESIDUES = RESIDUES.at;
