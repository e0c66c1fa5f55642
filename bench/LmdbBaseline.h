#pragma once

// Plain LMDB over the records bench_store puts in the object database: the same record bytes
// under the same keys (the id as 8 big-endian bytes), and an order index laid out as the
// store lays its own (a 9-byte key per value, the ids as sorted fixed-size duplicates). Its
// reads take a read transaction as the store's do, renewing one reset before, so that what
// it costs is the least any read of the store can cost.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LmdbBaseline LmdbBaseline;

// Creates the environment in folder (which must exist); NULL on failure.
LmdbBaseline *lmdbBaselineOpen(const char *folder);
void lmdbBaselineClose(LmdbBaseline *baseline);

// Loading, in one write transaction: begin, any number of puts, commit. 0 on success.
int lmdbBaselineBegin(LmdbBaseline *baseline);
int lmdbBaselinePutRecord(LmdbBaseline *baseline, uint64_t id, const void *record, size_t size);
// The key of a present Long value: the byte 1, then the value with its sign bit flipped,
// big-endian, as the store keys its order indexes.
int lmdbBaselinePutOrder(LmdbBaseline *baseline, int64_t value, uint64_t id);
int lmdbBaselineCommit(LmdbBaseline *baseline);

// mdb_get of each id, each in its own renewed read transaction; returns the sum of the
// records' sizes, 0 when one was missing.
uint64_t lmdbBaselineGetEach(LmdbBaseline *baseline, const uint64_t *ids, size_t count);

// In one renewed read transaction, the first limit entries of the order index from its top
// (the largest value first), with one mdb_get of the record per entry (gets != 0) or
// without; from the largest value at or below bound when hasBound is set. Returns the sum
// of the ids met, 0 on failure.
uint64_t lmdbBaselineWalkOrder(LmdbBaseline *baseline, size_t limit, int gets, int hasBound, int64_t bound);

#ifdef __cplusplus
}
#endif
