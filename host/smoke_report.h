// The smoke report: the frames run, the dispatch misses and the frame hashes
// of a smoke run, as JSON.
#pragma once

// Writes the smoke report to the "--smoke-output" file, or to stdout when
// none was named or it could not be written (one line on stderr and a
// failure counted, as for a failed write to stdout); 1 when written whole
// where it was to go.
int smoke_write_report();
