#!/usr/bin/env bash
# Checks x86-64 binaries for code built for an instruction set outside the functions built for
# it: instructions of AVX-512 CD, VBMI and VBMI2 (leading zeros and conflicts of lanes, byte
# permutations, byte compression and expansion, double shifts) only in functions of the
# avx512vbmi2 kernel target (namespace avx512vbmi2::),
# other AVX-512 instructions (512-bit or mask registers, registers 16 to 31, embedded broadcasts,
# instructions only AVX-512 has) only there or in avx512::, other AVX instructions ("v..." in
# objdump's listing) only there or in avx2::, SSSE3/SSE4 instructions only there or in sse4_1::;
# BMI1's bit instructions only in avx2::, where the bulk number reader is built with them (its
# tzcnt, which runs as bsf where BMI1 is missing, is the compilers' choice anywhere).
# Code of one target linked into another (a helper or template compiled with -mavx2 taken by the
# linker for baseline code) would run on processors that lack the instructions. A build without
# the avx512 target holds no AVX-512 instruction at all, one without avx512vbmi2 none of CD, VBMI
# or VBMI2.
#   check-kernel-targets.sh BINARY...      exit 0 when every binary passes
set -euo pipefail
status=0
for binary in "$@"; do
    objdump -d -C --no-show-raw-insn "$binary" | awk -v binary="$binary" '
        # Instructions that SSE2, the x86-64 baseline, lacks (SSSE3, SSE4.1, SSE4.2), in their
        # legacy (non-VEX) encoding.
        BEGIN {
            n = split("pshufb pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd " \
                      "phsubsw pmaddubsw pmulhrsw psignb psignw psignd pmaxsb pmaxsd pmaxud " \
                      "pmaxuw pminsb pminsd pminud pminuw pblendvb pblendw blendps blendpd " \
                      "blendvps blendvpd pextrb pextrd pextrq pinsrb pinsrd pinsrq extractps " \
                      "insertps ptest pmulld pmuldq pcmpeqq pcmpgtq packusdw roundps roundpd " \
                      "roundss roundsd dpps dppd mpsadbw phminposuw movntdqa pmovsxbw pmovsxbd " \
                      "pmovsxbq pmovsxwd pmovsxwq pmovsxdq pmovzxbw pmovzxbd pmovzxbq pmovzxwd " \
                      "pmovzxwq pmovzxdq pcmpestri pcmpestrm pcmpistri pcmpistrm", list, " ")
            for (i = 1; i <= n; ++i) sse4[list[i]] = 1
            bad = 0
        }
        # A function: its demangled name, which may start with a return type ("void avx2::f<3>(...)",
        # "int __vector(8) avx2::simd::max<int __vector(8)>(...)"). Its scope is the last word
        # before the parameters once template arguments are gone.
        /^[0-9a-f]+ <.*>:$/ {
            name = $0
            sub(/^[0-9a-f]+ </, "", name)
            sub(/>:$/, "", name)
            scope = name
            gsub(/\(anonymous namespace\)/, "{anonymous}", scope)
            sub(/^decltype\(auto\) /, "", scope)
            gsub(/__vector\([0-9]+\)/, "", scope)
            while (gsub(/<[^<>]*>/, "", scope) > 0) {}
            sub(/\(.*/, "", scope)
            sub(/ +$/, "", scope)
            sub(/.* /, "", scope)
            next
        }
        /^ +[0-9a-f]+:\t/ {
            split($0, fields, "\t")
            op = fields[2]
            sub(/ .*/, "", op)
            operands = fields[2]
            sub(/^[^ ]* */, "", operands)
            avx512 = operands ~ /%(zmm|k[0-7]([^0-9]|$)|[xy]mm(1[6-9]|2[0-9]|3[01]))|\{1to/ ||
                     op ~ /^k(mov|and|or|xor|xnor|not|ortest|test|shift|unpck|add)[bwdq]/ ||
                     op ~ /^vp(ternlog|compress|expand|permt2|permi2|movm2|mov[bwdq]2m|rol|ror|conflict|lzcnt|multishift)/ ||
                     op ~ /^v(align[dq]|blendm|pblendm|pcmpu?[bwdq]$|pcmpu?[bwdq] |pmovu?s?(qb|qw|qd|db|dw|wb)|p(abs|maxs|maxu|mins|minu|mull|sra)q)/ ||
                     op ~ /^v(extract|insert|shuf|broadcast)[if](32x[248]|64x[24])/
            vbmi = op ~ /^vp(lzcnt|conflict|broadcastm|permb|permi2b|permt2b|multishiftqb|compress[bw]|expand[bw]|shld|shrd)/
            if (vbmi) {
                if (scope !~ /^avx512vbmi2::/ && !(name in reported)) {
                    reported[name] = 1
                    printf "%s: %s holds AVX-512 CD or VBMI instructions (%s)\n", binary, name, op
                    bad = 1
                }
            } else if (avx512) {
                if (scope !~ /^avx512(vbmi2)?::/ && !(name in reported)) {
                    reported[name] = 1
                    printf "%s: %s holds AVX-512 instructions (%s)\n", binary, name, op
                    bad = 1
                }
            } else if (op ~ /^v/ && op != "verr" && op != "verw") {
                if (scope !~ /^(avx512vbmi2|avx512|avx2)::/ && !(name in reported)) {
                    reported[name] = 1
                    printf "%s: %s holds AVX instructions (%s)\n", binary, name, op
                    bad = 1
                }
            } else if (op ~ /^(andn|bextr|blsi|blsmsk|blsr)$/) {
                if (scope !~ /^avx2::/ && !(name in reported)) {
                    reported[name] = 1
                    printf "%s: %s holds BMI1 instructions (%s)\n", binary, name, op
                    bad = 1
                }
            } else if (op in sse4) {
                if (scope !~ /^(avx512vbmi2|avx512|avx2|sse4_1)::/ && !(name in reported)) {
                    reported[name] = 1
                    printf "%s: %s holds SSE4 instructions (%s)\n", binary, name, op
                    bad = 1
                }
            }
        }
        END { exit bad }' || status=1
done
exit "$status"
