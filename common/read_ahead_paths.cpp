// The bulk paths' table: one per target of the read_ahead family, in the build's order, and last
// none.
#include "read_ahead.h"

#define READ_AHEAD_PATH(target, feature, vector_bytes) {#target, feature, target::read_ahead},
const ReadAheadPath READ_AHEAD_PATHS[READ_AHEAD_PATH_COUNT] = {
    FOR_EACH_READ_AHEAD_TARGET(READ_AHEAD_PATH){"none", "", nullptr}};
#undef READ_AHEAD_PATH
