// counting_out's listing: the rings a run would answer, each with the place in the input where it
// stands, read and refused as a run reads them but not searched, so that a driver that shares the
// rings out among many runs can let counting_out's own reader read the input and still end as a
// run on it would.
#pragma once

#include "batch_main.h"

// The case loop of the listing, a BatchLoop that takes no context: reads ring sizes as the
// counting-out case loop does, with the same refusals, and writes one line per ring that loop
// would answer, in file order: "<ring size> <line>:<column>\n", the line and column (from 1, the
// column in bytes) where the ring's number starts, as a message about it would give them. Ends as
// that loop ends on the same input (status, message and where it points), but for a ring for which
// no step works, which only a search can find: the listing writes it as any other ring.
bool run_ring_list_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                         const void* context);
